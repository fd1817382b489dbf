#pragma once
// A Direct3D 8 vertex shader as the device keeps it: the vertex elements and constants of its
// declaration, and its vs.1.x program translated into a GLSL vertex shader object.
//
// The GLSL object declares `uniform vec4 qd_c[96]` (the constant registers) and one
// `layout(location = N) in vec4 qd_vN` per input register it reads; it writes qd_Diffuse,
// qd_Specular (saturated), qd_TexCoord[8], qd_Fog (saturated), gl_PointSize when the program
// writes oPts, and ends by passing oPos to `void qd_SetPosition(vec4)`, which the device links in.
#include <span>
#include <string>
#include <vector>

#include "platform/d3d8/VertexLayout.h"

namespace d3d8 {

class VertexShaderProgram {
 public:
  // The declaration runs to D3DVSD_END(), the function to D3DVS_END(). Returns
  // D3DERR_INVALIDCALL for a missing or malformed stream, one that runs out before its end
  // token, an unsupported instruction, more than kMaxVertexShaderInstructions or a program that
  // never writes oPos; GetError says why.
  HRESULT Create(std::span<const DWORD> declaration, std::span<const DWORD> function);
  // Streams of unknown length, as the platform's CreateVertexShader takes them: read no
  // further than a valid stream can reach.
  HRESULT Create(const DWORD* declaration, const DWORD* function);

  // Attribute location = input register vN.
  const std::vector<VertexElement>& GetElements() const { return m_elements; }
  // Loaded into the constant registers whenever the shader is set.
  const std::vector<ShaderConstant>& GetConstants() const { return m_constants; }
  const std::string& GetSource() const { return m_source; }
  bool WritesPointSize() const { return m_writesPointSize; }
  const std::string& GetError() const { return m_error; }

 private:
  bool ParseDeclaration(std::span<const DWORD> declaration);
  bool TranslateFunction(std::span<const DWORD> function);

  std::vector<VertexElement> m_elements;
  std::vector<ShaderConstant> m_constants;
  std::string m_source;
  std::string m_error;
  bool m_writesPointSize = false;
};

}  // namespace d3d8
