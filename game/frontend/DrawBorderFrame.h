#pragma once
// The one-pixel frame of the game's panels, lists and text items: the texture runs along each
// edge, repeating every 32 pixels, turned a quarter on the vertical edges.
#include <cstdint>

class CTexture;
class IDirect3DDevice8;
struct GUIRect;

// Without a texture the frame is drawn with whatever stage 0 holds.
void DrawBorderFrame(IDirect3DDevice8* device, int32_t x, int32_t y, int32_t width, int32_t height, CTexture* texture,
                     const GUIRect* clip);
