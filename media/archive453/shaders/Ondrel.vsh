vs.1.1
; Water courses: the band rises and falls in two waves and its texture flows along the course.
; v0 position, v3 normal, v5 colour, v7 (u, v).
; c1.x clock, c4..c7 transposed view-projection, c20 cosine series, c21 (pi, 1 / 2pi, 2pi, -),
; c22.x and c22.z wave frequencies, c23.x and c23.y wave heights.
mov r1, c1.x
add r0.x, v7.x, v7.y
sub r0.y, r0.x, r1.x
add r0.z, r0.x, r1.x
mul r0.y, r0.y, c22.x
mul r0.z, r0.z, c22.z
; both angles into [-pi, pi)
add r0.yz, r0, c21.x
mul r0.yz, r0, c21.y
frc r2.xy, r0.yz
mad r2.xy, r2, c21.z, -c21.x
; their cosines, 1 - x^2 / 2 + 0.041 x^4 - 0.001388 x^6
mul r3.xy, r2, r2
mul r4.xy, r3, r3
mul r5.xy, r4, r3
mad r6.xy, r3, c20.y, c20.x
mad r6.xy, r4, c20.z, r6
mad r6.xy, r5, c20.w, r6
; the raised position
mul r7.x, r6.x, c23.x
mad r7.x, r6.y, c23.y, r7.x
mov r8, v0
add r8.y, r8.y, r7.x
m4x4 oPos, r8, c4
mov oD0, v5
sub oT0.x, v7.x, r1.x
mov oT0.y, v7.y
