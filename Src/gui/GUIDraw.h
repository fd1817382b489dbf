#pragma once
// The GUI's 2D drawing: pre-transformed polygons clipped on the processor to an optional clip
// rectangle, each drawn from memory with its own draw call. Texture binding is the caller's
// business, except for text, which binds its font sheet.
#include <cstdint>

#include "core/CConsole.h"
#include "gui/GUIRect.h"
#include "platform/d3d8/d3d8.h"

class GUIShape;

struct GUIVertex {
  float x, y, z, rhw;
  D3DCOLOR colour;
  float u, v;
};
static_assert(sizeof(GUIVertex) == 28);
constexpr DWORD kGUIVertexFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Texture coordinates from a screen position: u = m11 px + m12 py + du, v = m21 px + m22 py + dv.
struct GUITexTransform {
  float m11, m12, m21, m22, du, dv;
  // Maps the rectangle (tx, ty, tw, th) onto the texture once.
  static GUITexTransform MapRect(float tx, float ty, float tw, float th) {
    return {1.0f / tw, 0.0f, 0.0f, 1.0f / th, -tx / tw, -ty / th};
  }
  void Apply(GUIVertex& vertex) const {
    vertex.u = m11 * vertex.x + m12 * vertex.y + du;
    vertex.v = m21 * vertex.x + m22 * vertex.y + dv;
  }
};

// The clipper's work buffers hold this many vertices.
constexpr int kGUIClipBufferSize = 4096;

// One Sutherland-Hodgman step: keeps what lies strictly inside a x + b y - limit > 0. Writes at
// most `outCapacity` vertices; 0 when the result would not fit.
int ClipPolygonEdge(const GUIVertex* vertices, int count, float a, float b, float limit, GUIVertex* out,
                    int outCapacity = kGUIClipBufferSize);
// Clips in place; `capacity` is the room of `vertices`. 0 when two or fewer vertices remain or
// the result would not fit; a null clip leaves the polygon as it is.
int ClipPolygonToRect(GUIVertex* vertices, int count, const GUIRect* clip, int capacity);

// Angle in radians about the rectangle's centre.
void DrawRect(IDirect3DDevice8* device, int32_t x, int32_t y, int32_t width, int32_t height, D3DCOLOR colour,
              const GUIRect* clip, const GUITexTransform* transform, float angle);
// Colours of 0 skip their part: light on the top and right edges, dark on the bottom and left.
void DrawBevelRect(IDirect3DDevice8* device, int32_t x, int32_t y, int32_t width, int32_t height, D3DCOLOR fill,
                   D3DCOLOR light, D3DCOLOR dark, const GUIRect* clip, const GUITexTransform* transform);
// Angle in degrees: 0 points up, 90 right.
void DrawArrow(IDirect3DDevice8* device, int32_t centreX, int32_t centreY, int32_t size, float angle,
               D3DCOLOR colour, const GUIRect* clip, const GUITexTransform* transform);
void DrawShape(const GUIShape& shape, IDirect3DDevice8* device, int32_t x, int32_t y, D3DCOLOR colour,
               const GUIRect* clip, const GUITexTransform* transform, float scaleX, float scaleY);

// Text on a font sheet laid out like the console's. "\B" and "\b" turn bold on and off, "\I" and
// "\i" raise and lower the slant; the style lasts beyond the call, for all text drawn after it.
void DrawGUIText(IDirect3DDevice8* device, IDirect3DTexture8* font, const CConsole::GlyphRect* glyphs, int32_t x,
                 int32_t y, int32_t glyphWidth, int32_t glyphHeight, int32_t advance, const char* text,
                 D3DCOLOR colour, const GUIRect* clip);
