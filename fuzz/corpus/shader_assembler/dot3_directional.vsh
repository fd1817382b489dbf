vs.1.1
; Dot-product-3 bump mapping, directional light. Compiled to dot3_directional.vso.
;
; Vertex: v0 position, v1 normal, v2 unused, v3 uv, v5 tangent S, v6 tangent T, v4 S x T.
; Constants: c2-c5 world x view x projection (transposed), c13-c16 world (transposed),
; c18 (0.5, 0.5, 0.5, -), c21 direction towards the light in world space, c1.x 1.
;
; oD0 is the direction towards the light in the vertex's (S, T, S x T) frame, packed into
; [0, 1] for the DOTPRODUCT3 stage against the normal map; both stages read the uv.

m4x4 oPos, v0, c2

m3x3 r0.xyz, v5, c13            ; the tangent frame in world space
m3x3 r1.xyz, v6, c13
m3x3 r2.xyz, v4, c13

dp3 r3.x, r0, c21               ; the light in that frame
dp3 r3.y, r1, c21
dp3 r3.z, r2, c21
dp3 r3.w, r3, r3                ; normalised: the world matrix may scale
rsq r3.w, r3.w
mul r3.xyz, r3, r3.w

mad oD0.xyz, r3, c18, c18       ; 0.5 L + 0.5
mov oD0.w, c1.x
mov oT0.xy, v3
mov oT1.xy, v3
