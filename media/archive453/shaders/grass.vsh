vs.1.1
; Grass blades swaying over time; the foot of a blade (v = 1) stays put.
; v0 position (buffer space), v7 (u, v).
; c0 (0, 0.5, 1, 2), c1.x clock, c4..c7 transposed scale-view-projection, c8 sine series,
; c10.x phase stretch, c11..c13 displacement weights, c14..c16 phase factors, c17.w 2pi,
; c18 colour weights, c19 colour base and slopes.

; four wave phases
mul r0, c14, v0.x
mad r0, c15, v0.y, r0
mov r1, c1.x
mad r0, c16, r1, r0
; a = (frac(phase) * c10.x - 0.5) * 2pi
frc r2.xy, r0
frc r3.xy, r0.zwzw
mov r2.zw, r3.xyxy
mul r2, r2, c10.x
sub r2, r2, c0.y
mul r2, r2, c17.w
; w = a + a^3 c8.x + a^5 c8.y + a^7 c8.z + a^9 c8.w
mul r3, r2, r2
mul r4, r2, r3
mad r5, r4, c8.x, r2
mul r4, r4, r3
mad r5, r4, c8.y, r5
mul r4, r4, r3
mad r5, r4, c8.z, r5
mul r4, r4, r3
mad r5, r4, c8.w, r5
; displacement, weighted by (1 - v)^2
dp4 r6.x, r5, c11
dp4 r6.y, r5, c12
dp4 r6.z, r5, c13
sub r7.x, c0.z, v7.y
mul r7.x, r7.x, r7.x
mad r8.xyz, r6, r7.x, v0
mov r8.w, c0.z
m4x4 oPos, r8, c4
; colour: red and blue 0.7 - 0.6 l, green and alpha 0.7 - 0.2 l
dp4 r9.x, r5, c18
mad oD0.xz, -r9.x, c19.x, c19.y
mad oD0.yw, -r9.x, c19.z, c19.y
mov oT0, v7
