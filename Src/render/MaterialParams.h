#pragma once
// A material parameter block: what scripts say of the surfaces drawn with one base texture. The
// scene keeps the blocks by lower-cased texture name; many materials share one.
#include <cstdint>
#include <string>

#include "platform/d3d8/d3d8.h"

struct MaterialParams {
  D3DMATERIAL8 material{};
  std::string envMapName;
  std::string reflectMapName;
  std::string paintMapName;
  D3DCOLOR envMapColor = 0xFFFFFFFF;
  float illumination[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  float mipMapLodBias = 0.0f;
  int32_t maxMipLevel = 0;
  uint32_t mixMode = 0;  // 0 blend, 1 add
  bool autoLight = false;
  bool receiveShadow = false;

  void CopyFrom(const MaterialParams& other) { *this = other; }

  // Back to a new block, but for the reflection and paint map names and the illumination.
  void Clear() {
    material = {};
    envMapName.clear();
    envMapColor = 0xFFFFFFFF;
    mipMapLodBias = 0.0f;
    maxMipLevel = 0;
    mixMode = 0;
    autoLight = false;
    receiveShadow = false;
  }
};
