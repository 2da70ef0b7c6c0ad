vs.1.0
; Water on the plain path: reflection coordinates in texture coordinates 0, colour c2.
; v0 position; c4..c7 the transposed matrix of the output position; c0, c1 map the projected
; point onto the reflection texture.
m4x4 r0, v0, c4
mov oPos, r0
rcp r1.x, r0.z
mul r2.x, r0.x, r1.x
mul r2.y, -r0.y, r1.x
add r2.x, r2.x, c0.x
mad oT0.x, r2.x, c0.y, c0.z
add r2.y, r2.y, c1.x
mad oT0.y, r2.y, c1.y, c1.z
mov oD0, c2
