vs.1.1
; Underwater caustics added over a bump-mapped model (the 80-byte tangent-space vertices).
;
; Vertex: v0 position, v1 normal, v2 unused, v3 uv, v5 tangent S, v6 tangent T, v4 S x T.
; Constants as for caust2.vsh: c0 0, c1 (1, 0.5, -, ambient share), c4-c7 world x view x
; projection, c8-c11 world x view, c12-c15 world (all transposed), c19 direction towards the
; light in object space, c21 caustic strength, c23.z 1 / (fog end - 1), c24 (scale, scale,
; drift u, drift v).
;
; The same projection as on plain models; the light is taken against S x T, the normal the
; tangent frame was built around, so the caustics follow the bump pass's shading.

m4x4 oPos, v0, c4

m4x3 r0.xyz, v0, c12            ; world position
mad r1.xy, r0.y, c1.y, r0.xz    ; (x + y / 2, z + y / 2)
mad oT0.xy, r1, c24, c24.zw

dp3 r2.x, v4, c19               ; facing the light, plus a little everywhere
max r2.x, r2.x, c0.x
add r2.x, r2.x, c1.w

dp4 r3.x, v0, c10               ; depth in view space
mul r3.x, r3.x, c23.z
add r3.x, c1.x, -r3.x           ; 1 - depth / fog end
max r3.x, r3.x, c0.x
mul r2.x, r2.x, r3.x

mul oD0, c21, r2.x
