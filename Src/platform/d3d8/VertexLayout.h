#pragma once
// Vertex input assembly: a list of elements read from the vertex streams. FVF codes decode
// into such a list; a vertex shader declaration produces one too (location = input register).
#include <string>
#include <vector>

#include "platform/d3d8/D3D8Types.h"

namespace d3d8 {

// Attribute locations of the fixed-function vertex program.
enum FixedLocation : BYTE {
  kLocPosition = 0,
  kLocNormal = 2,
  kLocDiffuse = 3,
  kLocSpecular = 4,
  kLocPointSize = 5,
  kLocTexCoord0 = 8,  // sets 0..7 at 8..15
};

struct VertexElement {
  UINT stream;
  UINT offset;
  BYTE type;      // D3DVSDT_FLOAT1 .. D3DVSDT_SHORT4
  BYTE location;  // GL attribute location
};

struct VertexLayout {
  std::vector<VertexElement> elements;
  UINT stride = 0;  // of stream 0 when decoded from an FVF
};

// What an FVF code holds, as the fixed-function program needs it.
struct FvfInfo {
  bool transformed = false;  // XYZRHW
  bool normal = false, diffuse = false, specular = false, pointSize = false;
  int texCoordSets = 0;
  BYTE texCoordSize[8] = {};  // 1..4 floats per set
};

UINT ElementSize(BYTE type);
FvfInfo DecodeFvf(DWORD fvf);
// False for codes with no position or unknown bits.
bool FvfToLayout(DWORD fvf, VertexLayout* layout);
UINT FvfStride(DWORD fvf);

// A constant register a vertex shader declaration loads.
struct ShaderConstant {
  UINT index;
  float value[4];
};

// A vertex program handed to the device: GLSL 330 text that writes the common outputs and calls
// qd_SetPosition, with its inputs and the constants loaded whenever it is set.
struct VertexProgram {
  std::vector<VertexElement> inputs;
  std::string glsl;
  std::vector<ShaderConstant> constants;
  bool writesPointSize = false;
};

}  // namespace d3d8
