#pragma once
// Everything the generated GLSL depends on. The device builds it from its state shadow when
// program-relevant state changed; equal keys share one linked program.
#include <cstring>
#include <string>

#include "platform/d3d8/D3D8Types.h"

namespace d3d8 {

enum TextureKind : BYTE { kNoTexture = 0, kTexture2D = 1, kTextureCube = 2 };
enum PixelFog : BYTE { kFogNone = 0, kFogFromVertex = 1, kFogLinear = 2, kFogExp = 3, kFogExp2 = 4 };

struct StageKey {
  BYTE colorOp, colorArg0, colorArg1, colorArg2;
  BYTE alphaOp, alphaArg0, alphaArg1, alphaArg2;
  BYTE resultTemp;
  BYTE textureKind;
  BYTE projectedComponent;  // 0: not projected, else 1..4: divide by that component
  BYTE texSet;              // fixed function: the vertex's coordinate set
  BYTE texGen;              // fixed function: D3DTSS_TCI_* >> 16
  BYTE transformCount;      // fixed function: 0 (off) or 1..4
};

struct ProgramKey {
  // Vertex side. A non-zero shader handle replaces everything up to `stageCount`.
  DWORD shaderHandle;
  BYTE transformed, normal, diffuse, specular;
  BYTE texSets;
  BYTE texSize[8];
  BYTE lighting, lightCount, localViewer, specularEnable, normalize, colorVertex;
  BYTE lightTypes[8];
  BYTE diffuseSource, specularSource, ambientSource, emissiveSource;
  BYTE vertexFogMode, rangeFog;
  BYTE userClipPlanes;  // any of the six user clip planes on
  // Pixel side.
  BYTE stageCount;
  BYTE alphaFunc;  // 0: no alpha test
  BYTE pixelFog;
  BYTE addSpecular;
  StageKey stages[8];

  ProgramKey() { std::memset(this, 0, sizeof *this); }
  std::string Bytes() const { return std::string(reinterpret_cast<const char*>(this), sizeof *this); }
};

// The GLSL texts of a program.
std::string FixedFunctionVertexSource(const ProgramKey& key);
std::string FragmentSource(const ProgramKey& key);
const char* SetPositionSource(bool clipping);

// Offsets in the vec4 uniform arrays the device fills.
namespace vs {
constexpr int kWorldView = 0, kProjection = 4, kNormalMatrix = 8, kMatDiffuse = 12,
              kMatAmbient = 13, kMatSpecular = 14, kMatEmissive = 15, kAmbient = 16, kFog = 17,
              kViewport = 18, kViewportZ = 19, kLights = 20, kLightSize = 7, kTexMatrix = 20 + 8 * 7,
              kCount = kTexMatrix + 8 * 4;
}
namespace ps {
constexpr int kTextureFactor = 0, kFogColor = 1, kFog = 2, kBumpMatrix = 3, kBumpLuminance = 11,
              kCount = 19;
}
namespace pos {
constexpr int kFixup = 0, kClipPlanes = 1, kCount = 7;
}

}  // namespace d3d8
