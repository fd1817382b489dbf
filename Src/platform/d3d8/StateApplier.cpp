#include "platform/d3d8/StateApplier.h"

#include <algorithm>
#include <cstring>

#include "platform/d3d8/Texture.h"

namespace d3d8 {
namespace {

GLenum BlendFactor(DWORD blend) {
  switch (blend) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    case D3DBLEND_BOTHSRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_BOTHINVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    default: return GL_ONE;
  }
}

GLenum BlendEquation(DWORD op) {
  switch (op) {
    case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN: return GL_MIN;
    case D3DBLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
  }
}

GLenum CompareFunc(DWORD func) {
  switch (func) {
    case D3DCMP_NEVER: return GL_NEVER;
    case D3DCMP_LESS: return GL_LESS;
    case D3DCMP_EQUAL: return GL_EQUAL;
    case D3DCMP_LESSEQUAL: return GL_LEQUAL;
    case D3DCMP_GREATER: return GL_GREATER;
    case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
    default: return GL_ALWAYS;
  }
}

GLenum StencilOp(DWORD op) {
  switch (op) {
    case D3DSTENCILOP_ZERO: return GL_ZERO;
    case D3DSTENCILOP_REPLACE: return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT: return GL_INCR;
    case D3DSTENCILOP_DECRSAT: return GL_DECR;
    case D3DSTENCILOP_INVERT: return GL_INVERT;
    case D3DSTENCILOP_INCR: return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR: return GL_DECR_WRAP;
    default: return GL_KEEP;
  }
}

GLenum AddressMode(DWORD mode) {
  switch (mode) {
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    case D3DTADDRESS_MIRRORONCE: return GL_MIRROR_CLAMP_TO_EDGE;
    default: return GL_REPEAT;
  }
}

GLenum MinFilter(DWORD min, DWORD mip) {
  bool linear = min != D3DTEXF_POINT && min != D3DTEXF_NONE;
  if (mip == D3DTEXF_POINT) return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
  if (mip >= D3DTEXF_LINEAR) return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
  return linear ? GL_LINEAR : GL_NEAREST;
}

void Toggle(GLenum capability, bool on) {
  if (on)
    glEnable(capability);
  else
    glDisable(capability);
}

}  // namespace

bool StateApplier::Raster::operator==(const Raster& o) const {
  return std::memcmp(this, &o, sizeof o) == 0;
}

void StateApplier::Create() {
  glGenSamplers(GLsizei(samplers_.size()), samplers_.data());
  for (DWORD stage = 0; stage < kMaxStages; ++stage) glBindSampler(stage, samplers_[stage]);
  Invalidate();
}

void StateApplier::Destroy() {
  glDeleteSamplers(GLsizei(samplers_.size()), samplers_.data());
  samplers_.fill(0);
}

void StateApplier::Invalidate() {
  valid_ = false;
  viewportValid_ = false;
  clipMask_ = 0xFFFFFFFF;
  samplersValid_ = false;
  texturesValid_ = false;
}

StateApplier::Raster StateApplier::Translate(const DeviceState& state, bool hasDepth) {
  const auto& rs = state.renderStates;
  Raster r;
  std::memset(&r, 0, sizeof r);
  r.blend = rs[D3DRS_ALPHABLENDENABLE] != FALSE;
  r.blendSrc = BlendFactor(rs[D3DRS_SRCBLEND]);
  r.blendDst = BlendFactor(rs[D3DRS_DESTBLEND]);
  if (rs[D3DRS_SRCBLEND] == D3DBLEND_BOTHSRCALPHA) r.blendDst = GL_ONE_MINUS_SRC_ALPHA;
  if (rs[D3DRS_SRCBLEND] == D3DBLEND_BOTHINVSRCALPHA) r.blendDst = GL_SRC_ALPHA;
  r.blendEquation = BlendEquation(rs[D3DRS_BLENDOP]);
  r.depthTest = hasDepth && rs[D3DRS_ZENABLE] != D3DZB_FALSE;
  r.depthWrite = hasDepth && rs[D3DRS_ZWRITEENABLE] != FALSE;
  r.depthFunc = CompareFunc(rs[D3DRS_ZFUNC]);
  r.stencil = hasDepth && rs[D3DRS_STENCILENABLE] != FALSE;
  r.stencilFunc = CompareFunc(rs[D3DRS_STENCILFUNC]);
  r.stencilRef = GLint(rs[D3DRS_STENCILREF]);
  r.stencilMask = rs[D3DRS_STENCILMASK];
  r.stencilWriteMask = rs[D3DRS_STENCILWRITEMASK];
  r.stencilFail = StencilOp(rs[D3DRS_STENCILFAIL]);
  r.stencilZFail = StencilOp(rs[D3DRS_STENCILZFAIL]);
  r.stencilPass = StencilOp(rs[D3DRS_STENCILPASS]);
  // The image is stored top row first, which mirrors the winding GL sees: a triangle
  // clockwise on screen is counter-clockwise to GL.
  r.cull = rs[D3DRS_CULLMODE] == D3DCULL_CW || rs[D3DRS_CULLMODE] == D3DCULL_CCW;
  r.cullFace = rs[D3DRS_CULLMODE] == D3DCULL_CW ? GL_FRONT : GL_BACK;
  r.polygonMode = rs[D3DRS_FILLMODE] == D3DFILL_WIREFRAME ? GL_LINE
                  : rs[D3DRS_FILLMODE] == D3DFILL_POINT   ? GL_POINT
                                                          : GL_FILL;
  DWORD mask = rs[D3DRS_COLORWRITEENABLE];
  for (int i = 0; i < 4; ++i) r.colorMask[i] = (mask >> i) & 1 ? GL_TRUE : GL_FALSE;
  r.pointSize = std::max(1.0f, FloatFromBits(rs[D3DRS_POINTSIZE]));
  r.offset = rs[D3DRS_ZBIAS] != 0;
  r.offsetUnits = -float(rs[D3DRS_ZBIAS]);
  return r;
}

void StateApplier::ApplyRaster(const DeviceState& state, bool hasDepth) {
  Raster r = Translate(state, hasDepth);
  if (valid_ && r == raster_) return;
  Set(r, !valid_);
  raster_ = r;
  valid_ = true;
}

void StateApplier::Set(const Raster& r, bool force) {
  const Raster& o = raster_;
  if (force || r.blend != o.blend) Toggle(GL_BLEND, r.blend);
  if (force || r.blendSrc != o.blendSrc || r.blendDst != o.blendDst)
    glBlendFunc(r.blendSrc, r.blendDst);
  if (force || r.blendEquation != o.blendEquation) glBlendEquation(r.blendEquation);
  if (force || r.depthTest != o.depthTest) Toggle(GL_DEPTH_TEST, r.depthTest);
  if (force || r.depthWrite != o.depthWrite) glDepthMask(r.depthWrite ? GL_TRUE : GL_FALSE);
  if (force || r.depthFunc != o.depthFunc) glDepthFunc(r.depthFunc);
  if (force || r.stencil != o.stencil) Toggle(GL_STENCIL_TEST, r.stencil);
  if (force || r.stencilFunc != o.stencilFunc || r.stencilRef != o.stencilRef ||
      r.stencilMask != o.stencilMask)
    glStencilFunc(r.stencilFunc, r.stencilRef, r.stencilMask);
  if (force || r.stencilFail != o.stencilFail || r.stencilZFail != o.stencilZFail ||
      r.stencilPass != o.stencilPass)
    glStencilOp(r.stencilFail, r.stencilZFail, r.stencilPass);
  if (force || r.stencilWriteMask != o.stencilWriteMask) glStencilMask(r.stencilWriteMask);
  if (force) glFrontFace(GL_CCW);
  if (force || r.cull != o.cull) Toggle(GL_CULL_FACE, r.cull);
  if (force || r.cullFace != o.cullFace) glCullFace(r.cullFace);
  if (force || r.polygonMode != o.polygonMode) glPolygonMode(GL_FRONT_AND_BACK, r.polygonMode);
  if (force || std::memcmp(r.colorMask, o.colorMask, sizeof r.colorMask) != 0)
    glColorMask(r.colorMask[0], r.colorMask[1], r.colorMask[2], r.colorMask[3]);
  if (force || r.pointSize != o.pointSize) glPointSize(r.pointSize);
  if (force || r.offset != o.offset) Toggle(GL_POLYGON_OFFSET_FILL, r.offset);
  if (force || r.offsetUnits != o.offsetUnits) glPolygonOffset(0.0f, r.offsetUnits);
}

void StateApplier::PrepareClear() {
  if (!valid_) return;
  Raster r = raster_;
  for (auto& channel : r.colorMask) channel = GL_TRUE;
  r.depthWrite = true;
  r.stencilWriteMask = 0xFFFFFFFF;
  Set(r, false);
  raster_ = r;
}

void StateApplier::ApplyViewport(const D3DVIEWPORT8& v) {
  if (viewportValid_ && std::memcmp(&v, &viewport_, sizeof v) == 0) return;
  // Rows are stored top first, so Direct3D's Y is GL's.
  glViewport(GLint(v.X), GLint(v.Y), GLsizei(v.Width), GLsizei(v.Height));
  glDepthRange(v.MinZ, v.MaxZ);
  viewport_ = v;
  viewportValid_ = true;
}

void StateApplier::ApplyClipPlaneEnables(DWORD mask) {
  mask &= 0x3F;
  if (mask == clipMask_) return;
  for (DWORD i = 0; i < kMaxClipPlanes; ++i) Toggle(GL_CLIP_DISTANCE0 + i, (mask >> i) & 1);
  clipMask_ = mask;
}

void StateApplier::ApplySamplers(const DeviceState& state) {
  for (DWORD stage = 0; stage < kMaxStages; ++stage) {
    const auto& ts = state.stageStates[stage];
    if (samplersValid_ && ts == samplerStates_[stage]) continue;
    GLuint s = samplers_[stage];
    glSamplerParameteri(s, GL_TEXTURE_WRAP_S, AddressMode(ts[D3DTSS_ADDRESSU]));
    glSamplerParameteri(s, GL_TEXTURE_WRAP_T, AddressMode(ts[D3DTSS_ADDRESSV]));
    glSamplerParameteri(s, GL_TEXTURE_WRAP_R, AddressMode(ts[D3DTSS_ADDRESSW]));
    DWORD border = ts[D3DTSS_BORDERCOLOR];
    float colour[4] = {((border >> 16) & 255) / 255.0f, ((border >> 8) & 255) / 255.0f,
                       (border & 255) / 255.0f, ((border >> 24) & 255) / 255.0f};
    glSamplerParameterfv(s, GL_TEXTURE_BORDER_COLOR, colour);
    glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER,
                        ts[D3DTSS_MAGFILTER] == D3DTEXF_POINT ? GL_NEAREST : GL_LINEAR);
    glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER,
                        MinFilter(ts[D3DTSS_MINFILTER], ts[D3DTSS_MIPFILTER]));
    glSamplerParameterf(s, GL_TEXTURE_LOD_BIAS, FloatFromBits(ts[D3DTSS_MIPMAPLODBIAS]));
    // The largest mip level used is the most detailed one allowed.
    glSamplerParameterf(s, GL_TEXTURE_MIN_LOD, float(ts[D3DTSS_MAXMIPLEVEL]));
    samplerStates_[stage] = ts;
  }
  samplersValid_ = true;
}

void StateApplier::ApplyTexture(DWORD stage, const TextureStorage* texture) {
  GLuint name = texture ? texture->Name() : 0;
  GLenum target = texture ? texture->Target() : GL_TEXTURE_2D;
  if (texturesValid_ && boundTextures_[stage] == name && boundTargets_[stage] == target) return;
  glActiveTexture(GL_TEXTURE0 + stage);
  if (boundTextures_[stage] && boundTargets_[stage] != target)
    glBindTexture(boundTargets_[stage], 0);
  glBindTexture(target, name);
  boundTextures_[stage] = name;
  boundTargets_[stage] = target;
  if (stage == kMaxStages - 1) texturesValid_ = true;
}

}  // namespace d3d8
