vs.1.1
; Billboard trees of the reflection pass: as the main pass, with v flipped.
; v0 corner, v3 tree position, v5 colour, v7 (u, v), v8 (size, sway).
; c0 (0, 0.5, 1, 2), c1.x clock, c4..c7 transposed view-projection, c20 cosine series,
; c21 (pi, 1 / 2pi, 2pi, -), c23.x sway strength, c24 sine series, c26..c28 the view's rotation.

; theta = clock + anchor x, brought into [-pi, pi)
add r0.x, v3.x, c1.x
add r0.x, r0.x, c21.x
mul r0.x, r0.x, c21.y
frc r0.x, r0.x
mad r0.x, r0.x, c21.z, -c21.x
; w = cos theta = c20 . (1, theta^2, theta^4, theta^6)
mov r1.x, c0.z
mul r1.y, r0.x, r0.x
mul r1.z, r1.y, r1.y
mul r1.w, r1.z, r1.y
dp4 r2.x, r1, c20
; sway angle a = w * strength * the vertex's sway
mul r2.x, r2.x, c23.x
mul r2.x, r2.x, v8.y
; cos a by the same series, sin a = c24 . (a, a^3, a^5, a^7)
mov r1.x, c0.z
mul r1.y, r2.x, r2.x
mul r1.z, r1.y, r1.y
mul r1.w, r1.z, r1.y
dp4 r3.x, r1, c20
mul r1, r1, r2.x
dp4 r3.y, r1, c24
; the corner turned in its own plane
mul r4.x, v0.x, r3.x
mad r4.x, v0.y, r3.y, r4.x
mul r4.y, v0.y, r3.x
mad r4.y, -v0.x, r3.y, r4.y
mov r4.z, v0.z
; from view space to world space, scaled by the size, placed at the anchor
dp3 r5.x, r4, c26
dp3 r5.y, r4, c27
dp3 r5.z, r4, c28
mul r5.xyz, r5, v8.x
add r5.xyz, r5, v3
mov r5.w, c0.z
m4x4 oPos, r5, c4
mov oT0, v7
mov oT0.y, -v7.y
mov oD0, v5
mov oT1.xy, v8
