vs.1.0
; Water on the bump path.
; v0 position, v3 normal, v7 scrolled bump coordinates.
; c4..c7 the transposed matrix of the output position; c0, c1 map the projected point onto the
; reflection texture.
m4x4 r0, v0, c4
mov oPos, r0
mov oT0, v7
; the point's place on the reflection texture
rcp r1.x, r0.z
mul r2.x, r0.x, r1.x
mul r2.y, -r0.y, r1.x
add r2.x, r2.x, c0.x
mad oT1.x, r2.x, c0.y, c0.z
add r2.y, r2.y, c1.x
mad oT1.y, r2.y, c1.y, c1.z
