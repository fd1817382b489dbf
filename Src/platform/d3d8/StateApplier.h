#pragma once
// Applies the state shadow to GL, remembering what GL holds so that unchanged state costs
// no GL call.
#include <array>

#include "platform/d3d8/DeviceState.h"
#include "platform/d3d8/GL.h"

namespace d3d8 {

class TextureStorage;

class StateApplier {
 public:
  void Create();
  void Destroy();
  // GL state is unknown (after creation or Reset): the next apply sets everything.
  void Invalidate();

  void ApplyRaster(const DeviceState& state, bool hasDepth);
  void ApplyViewport(const D3DVIEWPORT8& viewport);
  void ApplyClipPlaneEnables(DWORD mask);
  void ApplySamplers(const DeviceState& state);
  void ApplyTexture(DWORD stage, const TextureStorage* texture);
  // A GL name may be reused after a resource died: bind every stage again next time.
  void ForgetTextures() { texturesValid_ = false; }
  // Clear writes every channel, depth and stencil bit, and ignores blending and culling.
  void PrepareClear();

 private:
  struct Raster {
    bool blend, depthTest, depthWrite, stencil, cull, offset;
    GLenum blendSrc, blendDst, blendEquation, depthFunc, cullFace, polygonMode;
    GLenum stencilFunc, stencilFail, stencilZFail, stencilPass;
    GLint stencilRef;
    GLuint stencilMask, stencilWriteMask;
    GLboolean colorMask[4];
    float pointSize, offsetUnits;
    bool operator==(const Raster& other) const;
  };
  static Raster Translate(const DeviceState& state, bool hasDepth);
  void Set(const Raster& raster, bool force);

  bool valid_ = false;
  Raster raster_{};
  D3DVIEWPORT8 viewport_{};
  bool viewportValid_ = false;
  DWORD clipMask_ = 0xFFFFFFFF;
  std::array<GLuint, kMaxStages> samplers_{};
  std::array<std::array<DWORD, kMaxStageState>, kMaxStages> samplerStates_{};
  bool samplersValid_ = false;
  std::array<GLuint, kMaxStages> boundTextures_{};
  std::array<GLenum, kMaxStages> boundTargets_{};
  bool texturesValid_ = false;
};

}  // namespace d3d8
