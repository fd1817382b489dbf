#pragma once
// The vertex layouts of a template's static buffer.
#include "core/Vec3.h"
#include "platform/d3d8/d3d8.h"

struct PlainVertex {
  Vec3 position;
  Vec3 normal;
  float u, v;  // v already negated
};

// The tangent frame (S, T, S x T) at each vertex, for dot-product-3 bump mapping.
struct BumpVertex {
  Vec3 position;
  Vec3 normal;
  float reserved[3];
  float u, v;
  Vec3 s, t, sxt;
};

static_assert(sizeof(PlainVertex) == 32);
static_assert(sizeof(BumpVertex) == 80);

constexpr DWORD kPlainVertexFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
// The fixed-function view of a bump vertex, for passes that draw it without the shader.
constexpr DWORD kBumpVertexFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX4 | D3DFVF_TEXCOORDSIZE2(0) |
                                 D3DFVF_TEXCOORDSIZE3(1) | D3DFVF_TEXCOORDSIZE3(2) | D3DFVF_TEXCOORDSIZE3(3);
