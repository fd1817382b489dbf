vs.1.1
def c10, 1, 0.5, 0, 1
; a comment
m4x4 oPos, v0, c0
mov a0.x, v1.x
mov oD0, c[a0.x + 4]
rcp r0.w, v1.w
mov oT0.xy, v2
