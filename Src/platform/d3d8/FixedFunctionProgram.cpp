// Generates the GLSL that stands in for the fixed-function pipeline: the vertex program
// (transform, lighting, texture coordinate generation and transforms, vertex fog) and the
// fragment program (texture stages, specular add, fog, alpha test), which serves translated
// vertex shaders too.
#include <string>

#include "platform/d3d8/ProgramKey.h"

namespace d3d8 {
namespace {

std::string Str(int value) { return std::to_string(value); }

std::string Vec(int index) { return "qd_V[" + Str(index) + "]"; }

std::string Mat(int index) {
  return "mat4(" + Vec(index) + ", " + Vec(index + 1) + ", " + Vec(index + 2) + ", " +
         Vec(index + 3) + ")";
}

std::string PaddedTexCoord(int set, int size) {
  std::string t = "qd_InTex" + Str(set);
  switch (size) {
    case 1: return "vec4(" + t + ".x, 1.0, 0.0, 0.0)";
    case 3: return "vec4(" + t + ".xyz, 1.0)";
    case 4: return t;
    default: return "vec4(" + t + ".xy, 1.0, 0.0)";
  }
}

std::string MaterialColor(const ProgramKey& key, BYTE source, int materialIndex) {
  if (key.colorVertex && source == D3DMCS_COLOR1 && key.diffuse) return "qd_InDiffuse";
  if (key.colorVertex && source == D3DMCS_COLOR2 && key.specular) return "qd_InSpecular";
  return Vec(materialIndex);
}

void EmitInputs(const ProgramKey& key, std::string& s) {
  s += "layout(location = 0) in vec4 qd_InPosition;\n";
  if (key.normal) s += "layout(location = 2) in vec3 qd_InNormal;\n";
  if (key.diffuse) s += "layout(location = 3) in vec4 qd_InDiffuse;\n";
  if (key.specular) s += "layout(location = 4) in vec4 qd_InSpecular;\n";
  for (int i = 0; i < key.texSets; ++i)
    s += "layout(location = " + Str(8 + i) + ") in vec4 qd_InTex" + Str(i) + ";\n";
}

void EmitLight(const ProgramKey& key, int i, std::string& s) {
  int b = vs::kLights + i * vs::kLightSize;
  s += "  {\n";
  if (key.lightTypes[i] == D3DLIGHT_DIRECTIONAL) {
    s += "    vec3 L = -" + Vec(b + 4) + ".xyz;\n    float att = 1.0;\n";
  } else {
    s += "    vec3 d = " + Vec(b + 3) + ".xyz - eye.xyz;\n";
    s += "    float dist = length(d);\n";
    s += "    vec3 L = dist > 0.0 ? d / dist : vec3(0.0);\n";
    s += "    vec4 a = " + Vec(b + 5) + ";\n";
    s += "    float att = dist <= " + Vec(b + 3) +
         ".w ? 1.0 / max(a.x + a.y * dist + a.z * dist * dist, 1e-20) : 0.0;\n";
    if (key.lightTypes[i] == D3DLIGHT_SPOT) {
      s += "    float rho = dot(-L, " + Vec(b + 4) + ".xyz);\n";
      s += "    vec4 cone = " + Vec(b + 6) + ";\n";
      s += "    float spot = rho > cone.x ? 1.0 : (rho <= cone.y ? 0.0 : pow((rho - cone.y) / "
           "max(cone.x - cone.y, 1e-6), " + Vec(b + 4) + ".w));\n";
      s += "    att *= spot;\n";
    }
  }
  s += "    float NdotL = max(dot(N, L), 0.0);\n";
  s += "    diffuseSum += " + Vec(b) + ".rgb * NdotL * att;\n";
  s += "    ambientSum += " + Vec(b + 2) + ".rgb * att;\n";
  if (key.specularEnable) {
    s += "    if (NdotL > 0.0) {\n";
    s += key.localViewer ? "      vec3 V = normalize(-eye.xyz);\n" : "      vec3 V = vec3(0.0, 0.0, -1.0);\n";
    s += "      vec3 H = normalize(L + V);\n";
    s += "      float NdotH = max(dot(N, H), 0.0);\n";
    s += "      specularSum += " + Vec(b + 1) + ".rgb * (NdotH > 0.0 ? pow(NdotH, " +
         Vec(vs::kFog) + ".w) : 0.0) * att;\n";
    s += "    }\n";
  }
  s += "  }\n";
}

void EmitLighting(const ProgramKey& key, std::string& s) {
  s += "  vec4 matDiffuse = " + MaterialColor(key, key.diffuseSource, vs::kMatDiffuse) + ";\n";
  s += "  vec4 matAmbient = " + MaterialColor(key, key.ambientSource, vs::kMatAmbient) + ";\n";
  s += "  vec4 matSpecular = " + MaterialColor(key, key.specularSource, vs::kMatSpecular) + ";\n";
  s += "  vec4 matEmissive = " + MaterialColor(key, key.emissiveSource, vs::kMatEmissive) + ";\n";
  s += "  vec3 diffuseSum = vec3(0.0), ambientSum = vec3(0.0), specularSum = vec3(0.0);\n";
  for (int i = 0; i < key.lightCount; ++i) EmitLight(key, i, s);
  s += "  qd_Diffuse = vec4(clamp(matEmissive.rgb + matAmbient.rgb * (" + Vec(vs::kAmbient) +
       ".rgb + ambientSum) + matDiffuse.rgb * diffuseSum, 0.0, 1.0), clamp(matDiffuse.a, 0.0, 1.0));\n";
  s += "  qd_Specular = vec4(clamp(matSpecular.rgb * specularSum, 0.0, 1.0), clamp(matSpecular.a, 0.0, 1.0));\n";
}

void EmitTexCoords(const ProgramKey& key, std::string& s) {
  s += "  for (int i = 0; i < 8; ++i) qd_TexCoord[i] = vec4(0.0, 0.0, 0.0, 1.0);\n";
  for (int i = 0; i < key.stageCount; ++i) {
    const StageKey& st = key.stages[i];
    std::string tc;
    switch (st.texGen) {
      case 1: tc = "vec4(N, 1.0)"; break;
      case 2: tc = "vec4(eye.xyz, 1.0)"; break;
      case 3:
        tc = key.localViewer ? "vec4(reflect(normalize(eye.xyz), N), 1.0)"
                             : "vec4(reflect(vec3(0.0, 0.0, 1.0), N), 1.0)";
        break;
      default:
        tc = st.texSet < key.texSets ? PaddedTexCoord(st.texSet, key.texSize[st.texSet])
                                     : "vec4(0.0, 0.0, 0.0, 1.0)";
    }
    if (st.transformCount && !key.transformed) tc = Mat(vs::kTexMatrix + 4 * i) + " * " + tc;
    s += "  qd_TexCoord[" + Str(i) + "] = " + tc + ";\n";
  }
}

void EmitVertexFog(const ProgramKey& key, std::string& s) {
  if (key.vertexFogMode == D3DFOG_NONE || key.transformed) {
    s += key.transformed && key.specular ? "  qd_Fog = qd_InSpecular.a;\n" : "  qd_Fog = 1.0;\n";
    return;
  }
  s += key.rangeFog ? "  float fogDist = length(eye.xyz);\n" : "  float fogDist = eye.z;\n";
  s += "  vec4 fog = " + Vec(vs::kFog) + ";\n";
  switch (key.vertexFogMode) {
    case D3DFOG_EXP: s += "  qd_Fog = exp(-fog.z * fogDist);\n"; break;
    case D3DFOG_EXP2: s += "  qd_Fog = exp(-(fog.z * fogDist) * (fog.z * fogDist));\n"; break;
    default: s += "  qd_Fog = (fog.y - fogDist) / max(fog.y - fog.x, 1e-20);\n";
  }
  s += "  qd_Fog = clamp(qd_Fog, 0.0, 1.0);\n";
}

// The argument of a stage as a vec4 expression.
std::string Argument(BYTE arg, int stage) {
  std::string value;
  switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE: value = "qd_Diffuse"; break;
    case D3DTA_CURRENT: value = "current"; break;
    case D3DTA_TEXTURE: value = "tex" + Str(stage); break;
    case D3DTA_TFACTOR: value = "qd_P[0]"; break;
    case D3DTA_SPECULAR: value = "qd_Specular"; break;
    case D3DTA_TEMP: value = "temp"; break;
    default: value = "current";
  }
  if (arg & D3DTA_COMPLEMENT) value = "(vec4(1.0) - " + value + ")";
  if (arg & D3DTA_ALPHAREPLICATE) value = "vec4((" + value + ").a)";
  return value;
}

// One operation over the given channels (".rgb" or ".a").
std::string Operation(BYTE op, const std::string& a0, const std::string& a1,
                      const std::string& a2, const std::string& c, int stage) {
  std::string x1 = "(" + a1 + ")" + c, x2 = "(" + a2 + ")" + c, x0 = "(" + a0 + ")" + c;
  std::string tex = "tex" + Str(stage);
  switch (op) {
    case D3DTOP_SELECTARG1: return x1;
    case D3DTOP_SELECTARG2: return x2;
    case D3DTOP_MODULATE: return x1 + " * " + x2;
    case D3DTOP_MODULATE2X: return x1 + " * " + x2 + " * 2.0";
    case D3DTOP_MODULATE4X: return x1 + " * " + x2 + " * 4.0";
    case D3DTOP_ADD: return x1 + " + " + x2;
    case D3DTOP_ADDSIGNED: return x1 + " + " + x2 + " - 0.5";
    case D3DTOP_ADDSIGNED2X: return "(" + x1 + " + " + x2 + " - 0.5) * 2.0";
    case D3DTOP_SUBTRACT: return x1 + " - " + x2;
    case D3DTOP_ADDSMOOTH: return x1 + " + " + x2 + " - " + x1 + " * " + x2;
    case D3DTOP_BLENDDIFFUSEALPHA: return "mix(" + x2 + ", " + x1 + ", qd_Diffuse.a)";
    case D3DTOP_BLENDTEXTUREALPHA: return "mix(" + x2 + ", " + x1 + ", " + tex + ".a)";
    case D3DTOP_BLENDFACTORALPHA: return "mix(" + x2 + ", " + x1 + ", qd_P[0].a)";
    case D3DTOP_BLENDTEXTUREALPHAPM: return x1 + " + " + x2 + " * (1.0 - " + tex + ".a)";
    case D3DTOP_BLENDCURRENTALPHA: return "mix(" + x2 + ", " + x1 + ", current.a)";
    case D3DTOP_MODULATEALPHA_ADDCOLOR: return x1 + " + (" + a1 + ").a * " + x2;
    case D3DTOP_MODULATECOLOR_ADDALPHA: return x1 + " * " + x2 + " + (" + a1 + ").a";
    case D3DTOP_MODULATEINVALPHA_ADDCOLOR: return "(1.0 - (" + a1 + ").a) * " + x2 + " + " + x1;
    case D3DTOP_MODULATEINVCOLOR_ADDALPHA: return "(1.0 - " + x1 + ") * " + x2 + " + (" + a1 + ").a";
    case D3DTOP_MULTIPLYADD: return x0 + " + " + x1 + " * " + x2;
    case D3DTOP_LERP: return "mix(" + x2 + ", " + x1 + ", " + x0 + ")";
    default: return x1;  // PREMODULATE and anything unknown select the first argument
  }
}

bool IsBump(BYTE op) { return op == D3DTOP_BUMPENVMAP || op == D3DTOP_BUMPENVMAPLUMINANCE; }

void EmitSample(const ProgramKey& key, int i, std::string& s) {
  const StageKey& st = key.stages[i];
  std::string tc = "tc" + Str(i);
  s += "  vec4 " + tc + " = qd_TexCoord[" + Str(i) + "];\n";
  if (st.projectedComponent) {
    static const char* kComponent[] = {"x", "y", "z", "w"};
    std::string q = tc + "." + kComponent[st.projectedComponent - 1];
    s += "  " + tc + " /= (" + q + " != 0.0 ? " + q + " : 1.0);\n";
  }
  bool bumped = i > 0 && IsBump(key.stages[i - 1].colorOp);
  if (bumped) s += "  " + tc + ".xy += bumpOffset;\n";
  std::string tex = "tex" + Str(i);
  switch (st.textureKind) {
    case kTexture2D: s += "  vec4 " + tex + " = texture(qd_Tex" + Str(i) + ", " + tc + ".xy);\n"; break;
    case kTextureCube: s += "  vec4 " + tex + " = texture(qd_Tex" + Str(i) + ", " + tc + ".xyz);\n"; break;
    default: s += "  vec4 " + tex + " = vec4(1.0);\n";  // no texture reads opaque white
  }
  if (bumped && key.stages[i - 1].colorOp == D3DTOP_BUMPENVMAPLUMINANCE)
    s += "  " + tex + ".rgb *= bumpLuminance;\n";
}

void EmitStage(const ProgramKey& key, int i, std::string& s) {
  const StageKey& st = key.stages[i];
  EmitSample(key, i, s);
  std::string target = st.resultTemp ? "temp" : "current";
  if (IsBump(st.colorOp)) {
    std::string m = "qd_P[" + Str(ps::kBumpMatrix + i) + "]";
    std::string l = "qd_P[" + Str(ps::kBumpLuminance + i) + "]";
    s += "  bumpOffset = vec2(" + m + ".x * tex" + Str(i) + ".r + " + m + ".z * tex" + Str(i) +
         ".g, " + m + ".y * tex" + Str(i) + ".r + " + m + ".w * tex" + Str(i) + ".g);\n";
    s += "  bumpLuminance = clamp(tex" + Str(i) + ".b * " + l + ".x + " + l + ".y, 0.0, 1.0);\n";
  }
  std::string c0 = Argument(st.colorArg0, i), c1 = Argument(st.colorArg1, i),
              c2 = Argument(st.colorArg2, i);
  std::string a0 = Argument(st.alphaArg0, i), a1 = Argument(st.alphaArg1, i),
              a2 = Argument(st.alphaArg2, i);
  std::string colour, alpha;
  if (st.colorOp == D3DTOP_DOTPRODUCT3) {
    colour = "vec3(clamp(4.0 * dot((" + c1 + ").rgb - 0.5, (" + c2 + ").rgb - 0.5), 0.0, 1.0))";
  } else if (IsBump(st.colorOp)) {
    colour = "current.rgb";
  } else {
    colour = "clamp(" + Operation(st.colorOp, c0, c1, c2, ".rgb", i) + ", 0.0, 1.0)";
  }
  if (st.colorOp == D3DTOP_DOTPRODUCT3) {
    alpha = "r.r";  // the dot product fills every channel
  } else if (st.alphaOp == D3DTOP_DISABLE) {
    alpha = "current.a";
  } else {
    alpha = "clamp(" + Operation(st.alphaOp, a0, a1, a2, ".a", i) + ", 0.0, 1.0)";
  }
  s += "  { vec3 r = " + colour + "; " + target + " = vec4(r, " + alpha + "); }\n";
}

void EmitPixelFog(const ProgramKey& key, std::string& s) {
  if (key.pixelFog == kFogNone) return;
  if (key.pixelFog == kFogFromVertex) {
    s += "  float f = clamp(qd_Fog, 0.0, 1.0);\n";
  } else {
    // Depth along the view direction: w of the clip position.
    s += "  float d = 1.0 / gl_FragCoord.w;\n  vec4 fog = qd_P[2];\n";
    if (key.pixelFog == kFogExp)
      s += "  float f = exp(-fog.z * d);\n";
    else if (key.pixelFog == kFogExp2)
      s += "  float f = exp(-(fog.z * d) * (fog.z * d));\n";
    else
      s += "  float f = (fog.y - d) / max(fog.y - fog.x, 1e-20);\n";
    s += "  f = clamp(f, 0.0, 1.0);\n";
  }
  s += "  current.rgb = mix(qd_P[1].rgb, current.rgb, f);\n";
}

void EmitAlphaTest(const ProgramKey& key, std::string& s) {
  if (!key.alphaFunc || key.alphaFunc == D3DCMP_ALWAYS) return;
  // Direct3D compares the 8-bit alpha with the 8-bit reference.
  s += "  float a8 = floor(clamp(current.a, 0.0, 1.0) * 255.0 + 0.5);\n  float ref = qd_P[2].w;\n";
  static const char* kPass[] = {"", "false", "a8 < ref", "a8 == ref", "a8 <= ref",
                                "a8 > ref", "a8 != ref", "a8 >= ref", "true"};
  s += std::string("  if (!(") + kPass[key.alphaFunc] + ")) discard;\n";
}

}  // namespace

std::string FixedFunctionVertexSource(const ProgramKey& key) {
  std::string s = "#version 330 core\n";
  EmitInputs(key, s);
  s += "uniform vec4 qd_V[" + Str(vs::kCount) + "];\n";
  s += "out vec4 qd_Diffuse;\nout vec4 qd_Specular;\nout vec4 qd_TexCoord[8];\nout float qd_Fog;\n";
  s += "void qd_SetPosition(vec4 clipPos);\n";
  s += "void main() {\n";
  if (key.transformed) {
    // Screen-space vertices: back to clip space through the viewport, w = 1 / rhw.
    s += "  vec4 p = qd_InPosition;\n";
    s += "  float w = p.w != 0.0 ? 1.0 / p.w : 1.0;\n";
    s += "  vec4 vp = " + Vec(vs::kViewport) + ", vz = " + Vec(vs::kViewportZ) + ";\n";
    s += "  float z = vz.y != vz.x ? (p.z - vz.x) / (vz.y - vz.x) : p.z;\n";
    s += "  vec4 ndc = vec4((p.x - vp.x) / vp.z * 2.0 - 1.0, 1.0 - (p.y - vp.y) / vp.w * 2.0, z, 1.0);\n";
    s += "  qd_SetPosition(ndc * w);\n";
    s += "  vec4 eye = vec4(p.xyz, 1.0);\n  vec3 N = vec3(0.0);\n";
    s += key.diffuse ? "  qd_Diffuse = qd_InDiffuse;\n" : "  qd_Diffuse = vec4(1.0);\n";
    s += key.specular ? "  qd_Specular = qd_InSpecular;\n" : "  qd_Specular = vec4(0.0);\n";
  } else {
    s += "  vec4 eye = " + Mat(vs::kWorldView) + " * vec4(qd_InPosition.xyz, 1.0);\n";
    s += "  qd_SetPosition(" + Mat(vs::kProjection) + " * eye);\n";
    if (key.normal) {
      s += "  vec3 N = mat3(" + Mat(vs::kNormalMatrix) + ") * qd_InNormal;\n";
      if (key.normalize) s += "  N = dot(N, N) > 0.0 ? normalize(N) : N;\n";
    } else {
      s += "  vec3 N = vec3(0.0);\n";
    }
    if (key.lighting) {
      EmitLighting(key, s);
    } else {
      s += key.diffuse ? "  qd_Diffuse = qd_InDiffuse;\n" : "  qd_Diffuse = vec4(1.0);\n";
      s += key.specular ? "  qd_Specular = qd_InSpecular;\n" : "  qd_Specular = vec4(0.0);\n";
    }
  }
  EmitTexCoords(key, s);
  EmitVertexFog(key, s);
  s += "}\n";
  return s;
}

std::string FragmentSource(const ProgramKey& key) {
  std::string s = "#version 330 core\n";
  s += "in vec4 qd_Diffuse;\nin vec4 qd_Specular;\nin vec4 qd_TexCoord[8];\nin float qd_Fog;\n";
  s += "uniform vec4 qd_P[" + Str(ps::kCount) + "];\n";
  for (int i = 0; i < key.stageCount; ++i) {
    if (key.stages[i].textureKind == kTexture2D) s += "uniform sampler2D qd_Tex" + Str(i) + ";\n";
    if (key.stages[i].textureKind == kTextureCube) s += "uniform samplerCube qd_Tex" + Str(i) + ";\n";
  }
  s += "layout(location = 0) out vec4 qd_FragColor;\n";
  s += "void main() {\n  vec4 current = qd_Diffuse;\n  vec4 temp = vec4(0.0);\n";
  s += "  vec2 bumpOffset = vec2(0.0);\n  float bumpLuminance = 1.0;\n";
  for (int i = 0; i < key.stageCount; ++i) EmitStage(key, i, s);
  if (key.addSpecular) s += "  current.rgb = clamp(current.rgb + qd_Specular.rgb, 0.0, 1.0);\n";
  EmitPixelFog(key, s);
  EmitAlphaTest(key, s);
  s += "  qd_FragColor = current;\n}\n";
  return s;
}

const char* SetPositionSource(bool clipping) {
  // Direct3D clip space (z from 0 to w, y up) onto GL's, with the image stored top row first
  // (y flipped) and Direct3D's pixel centres (a shift of just under half a pixel, so that edges
  // through pixel centres fall as Direct3D's top-left rule has them). Clip distances are written
  // only while a user clip plane is on: each output costs the driver work per vertex.
  static const char* kWithPlanes =
      "#version 330 core\n"
      "uniform vec4 qd_Pos[7];\n"
      "out float gl_ClipDistance[6];\n"
      "void qd_SetPosition(vec4 p) {\n"
      "  for (int i = 0; i < 6; ++i) gl_ClipDistance[i] = dot(p, qd_Pos[1 + i]);\n"
      "  gl_Position = vec4(p.x + qd_Pos[0].x * p.w, -p.y + qd_Pos[0].y * p.w,\n"
      "                     2.0 * p.z - p.w, p.w);\n"
      "}\n";
  static const char* kWithoutPlanes =
      "#version 330 core\n"
      "uniform vec4 qd_Pos[7];\n"
      "void qd_SetPosition(vec4 p) {\n"
      "  gl_Position = vec4(p.x + qd_Pos[0].x * p.w, -p.y + qd_Pos[0].y * p.w,\n"
      "                     2.0 * p.z - p.w, p.w);\n"
      "}\n";
  return clipping ? kWithPlanes : kWithoutPlanes;
}

}  // namespace d3d8
