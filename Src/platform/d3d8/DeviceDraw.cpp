// The draw path: vertex input assembly from the streams, the program for the current state,
// its uniforms, and the GL draw calls.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/d3d8/Device.h"
#include "platform/d3d8/MatrixMath.h"

namespace d3d8 {
namespace {

// The default covers D3DPT_TRIANGLELIST. An unknown type doesn't get this far, because the draw
// calls first reject the count of 0 that VertexCount gives for it.
GLenum PrimitiveMode(D3DPRIMITIVETYPE type) {
  switch (type) {
    case D3DPT_POINTLIST: return GL_POINTS;
    case D3DPT_LINELIST: return GL_LINES;
    case D3DPT_LINESTRIP: return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
    default: return GL_TRIANGLES;
  }
}

// 0 for an unknown type.
UINT VertexCount(D3DPRIMITIVETYPE type, UINT primitives) {
  // Four triangles take 12 vertices as a list but 6 as a strip or fan, where each triangle after
  // the first adds one vertex.
  switch (type) {
    case D3DPT_POINTLIST: return primitives;
    case D3DPT_LINELIST: return primitives * 2;
    case D3DPT_LINESTRIP: return primitives + 1;
    case D3DPT_TRIANGLELIST: return primitives * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return primitives + 2;
    default: return 0;
  }
}

// The buffer must already be bound to GL_ARRAY_BUFFER: GL records that binding with the pointer,
// and `offset` is a byte position inside it, not an address.
void AttributePointer(const VertexElement& e, UINT stride) {
  const void* offset = reinterpret_cast<const void*>(uintptr_t(e.offset));
  switch (e.type) {
    // A D3DCOLOR lies in memory as blue, green, red, alpha. GL_BGRA puts the channels back in
    // order, and normalizing maps 0..255 to 0..1.
    case D3DVSDT_D3DCOLOR:
      glVertexAttribPointer(e.location, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, offset);
      break;
    // Not normalized: a byte of 3 reaches the shader as 3.0, so it can serve as a whole number.
    // The shorts below are treated alike.
    case D3DVSDT_UBYTE4:
      glVertexAttribPointer(e.location, 4, GL_UNSIGNED_BYTE, GL_FALSE, stride, offset);
      break;
    case D3DVSDT_SHORT2:
    case D3DVSDT_SHORT4:
      glVertexAttribPointer(e.location, e.type == D3DVSDT_SHORT2 ? 2 : 4, GL_SHORT, GL_FALSE,
                            stride, offset);
      break;
    // The float types are numbered in sequence, so the difference gives the component count:
    // D3DVSDT_FLOAT3 is two past D3DVSDT_FLOAT1, which makes 3.
    default:
      glVertexAttribPointer(e.location, e.type - D3DVSDT_FLOAT1 + 1, GL_FLOAT, GL_FALSE, stride,
                            offset);
  }
}

void PutColour(float* out, const D3DCOLORVALUE& c) {
  out[0] = c.r;
  out[1] = c.g;
  out[2] = c.b;
  out[3] = c.a;
}

// Unpacks alpha, red, green, blue from the top byte down into r, g, b, a order: 0x80FF0000 becomes
// 1, 0, 0 and about 0.502.
void PutColour(float* out, D3DCOLOR c) {
  out[0] = ((c >> 16) & 255) / 255.0f;
  out[1] = ((c >> 8) & 255) / 255.0f;
  out[2] = (c & 255) / 255.0f;
  out[3] = ((c >> 24) & 255) / 255.0f;
}

// The sixteen floats are copied row by row without transposing, so each matrix row fills one vec4
// register.
void PutMatrix(float* out, const D3DMATRIX& m) { std::memcpy(out, &m, sizeof m); }

void PutVector(float* out, float x, float y, float z, float w) {
  out[0] = x;
  out[1] = y;
  out[2] = z;
  out[3] = w;
}

// The generation mode sits in the high word of D3DTSS_TEXCOORDINDEX and the coordinate set in the
// low one: 0x00020001 gives mode 2 here, while the caller reads set 1 from the low bits.
BYTE EffectiveTexGen(DWORD index) { return BYTE((index >> 16) & 3); }

}  // namespace

const VertexLayout* Device::CurrentLayout() {
  DWORD shader = state_.vertexShader;
  // D3DFVF_RESERVED0 tells a shader handle from an FVF code, and the rest of the draw path uses
  // the same test.
  if (shader & D3DFVF_RESERVED0) {
    auto it = vertexPrograms_.find(shader);
    if (it == vertexPrograms_.end()) return nullptr;
    auto& layout = fvfLayouts_[shader];
    // Copied on every call, so the layout always follows the program now registered under this
    // handle, even if the map had an older entry for it.
    layout.elements = it->second.inputs;
    return &layout;
  }
  auto it = fvfLayouts_.find(shader);
  if (it != fvfLayouts_.end()) return &it->second;
  VertexLayout layout;
  if (!FvfToLayout(shader, &layout)) return nullptr;
  // An unordered_map keeps its elements in place when it grows, so layouts returned earlier stay
  // valid after this insertion.
  return &fvfLayouts_.emplace(shader, std::move(layout)).first->second;
}

// Starts from a default key and fills in only what the current state makes relevant. Fields that
// don't apply keep their defaults, so draws that differ only in ignored state share one program.
void Device::BuildProgramKey() {
  const auto& rs = state_.renderStates;
  ProgramKey key;
  DWORD shader = state_.vertexShader;
  bool programmable = (shader & D3DFVF_RESERVED0) != 0;
  if (programmable) {
    key.shaderHandle = shader;
  } else {
    FvfInfo fvf = DecodeFvf(shader);
    key.transformed = fvf.transformed;
    key.normal = fvf.normal;
    key.diffuse = fvf.diffuse;
    key.specular = fvf.specular;
    key.texSets = BYTE(fvf.texCoordSets);
    std::memcpy(key.texSize, fvf.texCoordSize, sizeof key.texSize);
    // Transformed vertices already carry screen positions and their final colours, so lighting is
    // left out of the key for them.
    key.lighting = rs[D3DRS_LIGHTING] && !fvf.transformed;
    if (key.lighting) {
      for (const auto& entry : state_.lights) {
        // The filter and order must match the light loop in BuildVertexUniforms, because
        // lightTypes[n] describes the light whose values go in slot n. With lights 0 and 3
        // enabled, light 3 takes slot 1 in both. Enabled lights past kMaxActiveLights are dropped.
        if (!entry.second.enabled || key.lightCount >= kMaxActiveLights) continue;
        key.lightTypes[key.lightCount++] = BYTE(entry.second.light.Type);
      }
      key.localViewer = rs[D3DRS_LOCALVIEWER] != FALSE;
      key.specularEnable = rs[D3DRS_SPECULARENABLE] != FALSE;
      key.colorVertex = rs[D3DRS_COLORVERTEX] != FALSE;
      key.diffuseSource = BYTE(rs[D3DRS_DIFFUSEMATERIALSOURCE]);
      key.specularSource = BYTE(rs[D3DRS_SPECULARMATERIALSOURCE]);
      key.ambientSource = BYTE(rs[D3DRS_AMBIENTMATERIALSOURCE]);
      key.emissiveSource = BYTE(rs[D3DRS_EMISSIVEMATERIALSOURCE]);
    }
    key.normalize = rs[D3DRS_NORMALIZENORMALS] != FALSE;
    // Table fog takes precedence over vertex fog, so the vertex mode counts only while the table
    // mode is D3DFOG_NONE.
    if (rs[D3DRS_FOGENABLE] && rs[D3DRS_FOGTABLEMODE] == D3DFOG_NONE) {
      key.vertexFogMode = BYTE(rs[D3DRS_FOGVERTEXMODE]);
      key.rangeFog = rs[D3DRS_RANGEFOGENABLE] != FALSE;
    }
  }
  for (DWORD i = 0; i < kMaxStages; ++i) {
    const auto& ts = state_.stageStates[i];
    // The first disabled stage ends the chain, as in Direct3D: with stages 0 and 1 active and 2
    // disabled, stageCount is 2 whatever stage 3 holds. An operation above D3DTOP_LERP ends it
    // too.
    if (ts[D3DTSS_COLOROP] == D3DTOP_DISABLE || ts[D3DTSS_COLOROP] > D3DTOP_LERP) break;
    StageKey& st = key.stages[key.stageCount++];
    st.colorOp = BYTE(ts[D3DTSS_COLOROP]);
    st.colorArg0 = BYTE(ts[D3DTSS_COLORARG0]);
    st.colorArg1 = BYTE(ts[D3DTSS_COLORARG1]);
    st.colorArg2 = BYTE(ts[D3DTSS_COLORARG2]);
    st.alphaOp = BYTE(ts[D3DTSS_ALPHAOP]);
    st.alphaArg0 = BYTE(ts[D3DTSS_ALPHAARG0]);
    st.alphaArg1 = BYTE(ts[D3DTSS_ALPHAARG1]);
    st.alphaArg2 = BYTE(ts[D3DTSS_ALPHAARG2]);
    st.resultTemp = (ts[D3DTSS_RESULTARG] & D3DTA_SELECTMASK) == D3DTA_TEMP;
    // The key depends on whether a cube or a 2D texture is bound, which is why PrepareDraw
    // rebuilds it when only the textures have changed.
    if (TextureBase* texture = textures_[i].get())
      st.textureKind = texture->Storage().IsCube() ? kTextureCube : kTexture2D;
    DWORD flags = ts[D3DTSS_TEXTURETRANSFORMFLAGS];
    DWORD count = flags & 0xFF;
    // The low byte is the coordinate count and the projected flag lies above it. Three coordinates
    // with projection divide by the third; a count of 0 with projection falls back to the fourth.
    if (flags & D3DTTFF_PROJECTED) st.projectedComponent = BYTE(count ? count : 4);
    if (!programmable) {
      st.texSet = BYTE(ts[D3DTSS_TEXCOORDINDEX] & 7);
      st.texGen = EffectiveTexGen(ts[D3DTSS_TEXCOORDINDEX]);
      st.transformCount = BYTE(std::min<DWORD>(count, 4));
    }
  }
  // Six enable bits collapse to one flag. Going from plane 0 to planes 0 and 1 therefore keeps the
  // program, and ApplyClipPlaneEnables receives the individual bits.
  key.userClipPlanes = (rs[D3DRS_CLIPPLANEENABLE] & 0x3F) != 0;
  if (rs[D3DRS_ALPHATESTENABLE]) key.alphaFunc = BYTE(rs[D3DRS_ALPHAFUNC]);
  if (rs[D3DRS_FOGENABLE]) {
    switch (rs[D3DRS_FOGTABLEMODE]) {
      case D3DFOG_LINEAR: key.pixelFog = kFogLinear; break;
      case D3DFOG_EXP: key.pixelFog = kFogExp; break;
      case D3DFOG_EXP2: key.pixelFog = kFogExp2; break;
      // Without table fog, the pixel stage takes the fog factor that the vertex stage passes on.
      default: key.pixelFog = kFogFromVertex;
    }
  }
  // Set outside the fixed-function branch, so it also holds for vertex shaders and for transformed
  // vertices, which skip the lighting fields.
  key.addSpecular = rs[D3DRS_SPECULARENABLE] != FALSE;
  key_ = key;
}

void Device::BuildVertexUniforms() {
  float* v = vertexUniforms_.data();
  // Direct3D multiplies row vectors from the left, so the world matrix comes first and the view
  // matrix second.
  D3DMATRIX worldView = Multiply(state_.world[0], state_.view);
  PutMatrix(v + 4 * vs::kWorldView, worldView);
  PutMatrix(v + 4 * vs::kProjection, state_.projection);
  // The inverse transpose keeps normals perpendicular to their surface under uneven scaling:
  // stretching x by 2 scales a normal's x by 0.5.
  PutMatrix(v + 4 * vs::kNormalMatrix, Transpose(Inverse(worldView)));
  const D3DMATERIAL8& m = state_.material;
  PutColour(v + 4 * vs::kMatDiffuse, m.Diffuse);
  PutColour(v + 4 * vs::kMatAmbient, m.Ambient);
  PutColour(v + 4 * vs::kMatSpecular, m.Specular);
  PutColour(v + 4 * vs::kMatEmissive, m.Emissive);
  PutColour(v + 4 * vs::kAmbient, state_.renderStates[D3DRS_AMBIENT]);
  const auto& rs = state_.renderStates;
  // These render states carry the bits of a float in a DWORD, so they are reinterpreted, not
  // converted. The material's specular power shares the register as its fourth component.
  PutVector(v + 4 * vs::kFog, FloatFromBits(rs[D3DRS_FOGSTART]), FloatFromBits(rs[D3DRS_FOGEND]),
            FloatFromBits(rs[D3DRS_FOGDENSITY]), m.Power);
  const D3DVIEWPORT8& vp = state_.viewport;
  PutVector(v + 4 * vs::kViewport, float(vp.X), float(vp.Y), float(vp.Width), float(vp.Height));
  PutVector(v + 4 * vs::kViewportZ, vp.MinZ, vp.MaxZ, 0.0f, 0.0f);
  for (DWORD i = 0; i < kMaxStages; ++i)
    PutMatrix(v + 4 * (vs::kTexMatrix + 4 * i), state_.texture[i]);
  int slot = 0;
  for (const auto& entry : state_.lights) {
    if (!entry.second.enabled || slot >= int(kMaxActiveLights)) continue;
    const D3DLIGHT8& l = entry.second.light;
    // Each light has a block of kLightSize registers. The writes below run to float 27, so a block
    // needs at least seven registers.
    float* b = v + 4 * (vs::kLights + vs::kLightSize * slot++);
    PutColour(b, l.Diffuse);
    PutColour(b + 4, l.Specular);
    PutColour(b + 8, l.Ambient);
    // Lights are given in world space and lit in camera space.
    float position[4] = {l.Position.x, l.Position.y, l.Position.z, 1.0f}, eyePosition[4];
    TransformRow(position, state_.view, eyePosition);
    PutVector(b + 12, eyePosition[0], eyePosition[1], eyePosition[2], l.Range);
    // The fourth component is 0, so the view matrix turns the direction but doesn't move it; the
    // position above uses 1 and takes the translation as well.
    float direction[4] = {l.Direction.x, l.Direction.y, l.Direction.z, 0.0f}, eyeDirection[4];
    TransformRow(direction, state_.view, eyeDirection);
    float length = std::sqrt(eyeDirection[0] * eyeDirection[0] + eyeDirection[1] * eyeDirection[1] +
                             eyeDirection[2] * eyeDirection[2]);
    // A zero direction is left as it is, since dividing by its length would put NaNs into the
    // uniforms.
    if (length > 0.0f)
      for (int k = 0; k < 3; ++k) eyeDirection[k] /= length;
    PutVector(b + 16, eyeDirection[0], eyeDirection[1], eyeDirection[2], l.Falloff);
    PutVector(b + 20, l.Attenuation0, l.Attenuation1, l.Attenuation2, 0.0f);
    // Theta and Phi are full cone angles, so half of each is the angle from the axis: a Phi of 90
    // degrees gives cos 45, about 0.707. The cosines can be compared with a dot product directly.
    PutVector(b + 24, std::cos(l.Theta * 0.5f), std::cos(l.Phi * 0.5f), 0.0f, 0.0f);
  }
}

void Device::BuildPixelUniforms() {
  float* p = pixelUniforms_.data();
  const auto& rs = state_.renderStates;
  PutColour(p + 4 * ps::kTextureFactor, rs[D3DRS_TEXTUREFACTOR]);
  PutColour(p + 4 * ps::kFogColor, rs[D3DRS_FOGCOLOR]);
  // The alpha reference keeps its low byte and is not scaled: 128 goes out as 128.0, not 0.5, so
  // the comparison has to be made on a 0..255 scale.
  PutVector(p + 4 * ps::kFog, FloatFromBits(rs[D3DRS_FOGSTART]), FloatFromBits(rs[D3DRS_FOGEND]),
            FloatFromBits(rs[D3DRS_FOGDENSITY]), float(rs[D3DRS_ALPHAREF] & 0xFF));
  for (DWORD i = 0; i < kMaxStages; ++i) {
    const auto& ts = state_.stageStates[i];
    PutVector(p + 4 * (ps::kBumpMatrix + i), FloatFromBits(ts[D3DTSS_BUMPENVMAT00]),
              FloatFromBits(ts[D3DTSS_BUMPENVMAT01]), FloatFromBits(ts[D3DTSS_BUMPENVMAT10]),
              FloatFromBits(ts[D3DTSS_BUMPENVMAT11]));
    PutVector(p + 4 * (ps::kBumpLuminance + i), FloatFromBits(ts[D3DTSS_BUMPENVLSCALE]),
              FloatFromBits(ts[D3DTSS_BUMPENVLOFFSET]), 0.0f, 0.0f);
  }
}

void Device::BuildPositionUniforms() {
  float* p = positionUniforms_.data();
  const D3DVIEWPORT8& vp = state_.viewport;
  // Just under half a pixel: see qd_SetPosition.
  const float shift = 0.5f - 1.0f / 64.0f;
  // Clip space is two units wide across the viewport, hence the factor of 2. With a shift of
  // 0.484375 and a width of 640, the x offset is 0.96875 / 640, about 0.0015.
  PutVector(p + 4 * pos::kFixup, 2.0f * shift / float(vp.Width), 2.0f * shift / float(vp.Height),
            0.0f, 0.0f);
  // Fixed-function planes are in world space, a vertex shader's in clip space.
  bool programmable = (state_.vertexShader & D3DFVF_RESERVED0) != 0;
  // A plane goes through the inverse of the matrix that moves points, so the inverse
  // view-projection carries a world-space plane into clip space. The object's world matrix plays
  // no part.
  D3DMATRIX toWorld = Inverse(Multiply(state_.view, state_.projection));
  for (DWORD i = 0; i < kMaxClipPlanes; ++i) {
    float* out = p + 4 * (pos::kClipPlanes + i);
    if (programmable)
      std::memcpy(out, state_.clipPlanes[i].data(), 4 * sizeof(float));
    else
      TransformColumn(toWorld, state_.clipPlanes[i].data(), out);
  }
}

// GL keeps uniform values in each program object, so what has been sent is tracked per program. If
// program A has generation 5 and B stopped at 3, switching to B uploads the group, and going back
// to A sends nothing.
void Device::UploadUniforms(Program& program) {
  struct Group {
    UniformGroup group;
    const float* data;
    // Counted in vec4 registers, as glUniform4fv expects, not in floats.
    GLsizei count;
  };
  const Group groups[] = {
      {kVertexGroup, vertexUniforms_.data(), vs::kCount},
      {kPixelGroup, pixelUniforms_.data(), ps::kCount},
      {kPositionGroup, positionUniforms_.data(), pos::kCount},
      {kConstantGroup, state_.vsConstants[0].data(), GLsizei(kVertexShaderConstants)},
  };
  for (const Group& g : groups) {
    if (program.uploaded[g.group] == generations_[g.group]) continue;
    // A negative location means the program has no such uniform. Its generation is still recorded
    // below, so the group is skipped until it next changes.
    if (program.locations[g.group] >= 0)
      glUniform4fv(program.locations[g.group], g.count, g.data);
    program.uploaded[g.group] = generations_[g.group];
  }
}

// Brings GL in line with the state for one draw and returns the vertex layout to bind. On failure
// dirty_ is untouched, so the next draw tries the same work again.
HRESULT Device::PrepareDraw(const VertexLayout** layout) {
  MakeCurrent();
  BindRenderTarget();
  *layout = CurrentLayout();
  if (!*layout) return D3DERR_INVALIDCALL;
  if (dirty_ & (kDirtyProgram | kDirtyTextures)) {
    DWORD shader = state_.vertexShader;
    BuildProgramKey();
    // The lookup can't insert an empty program: CurrentLayout has already returned null for a
    // handle missing from vertexPrograms_.
    const VertexProgram* vertexProgram = (shader & D3DFVF_RESERVED0) ? &vertexPrograms_[shader] : nullptr;
    program_ = programs_.Get(key_, vertexProgram ? &vertexProgram->glsl : nullptr);
    // A program that writes oPts sizes its points; all others take D3DRS_POINTSIZE.
    if (vertexProgram && vertexProgram->writesPointSize) glEnable(GL_PROGRAM_POINT_SIZE);
    else glDisable(GL_PROGRAM_POINT_SIZE);
  }
  if (!program_) return D3DERR_INVALIDCALL;
  // The target bit counts here because the raster state depends on whether there is a depth
  // surface.
  if (dirty_ & (kDirtyRaster | kDirtyTarget)) applier_.ApplyRaster(state_, bool(depthStencil_));
  applier_.ApplyViewport(state_.viewport);
  applier_.ApplyClipPlaneEnables(state_.renderStates[D3DRS_CLIPPLANEENABLE]);
  if (dirty_ & kDirtySamplers) applier_.ApplySamplers(state_);
  if (dirty_ & kDirtyTextures)
    for (DWORD i = 0; i < kMaxStages; ++i)
      applier_.ApplyTexture(i, textures_[i] ? &textures_[i]->Storage() : nullptr);
  // Fog range and ambient colour are render states that also live in the vertex uniforms, so the
  // pixel bit has to rebuild these as well as the pixel uniforms.
  if (dirty_ & (kDirtyTransforms | kDirtyLighting | kDirtyViewport | kDirtyPixel)) {
    BuildVertexUniforms();
    ++generations_[kVertexGroup];
  }
  if (dirty_ & kDirtyPixel) {
    BuildPixelUniforms();
    ++generations_[kPixelGroup];
  }
  // The viewport size sets the sub-pixel shift, and the view and projection matrices move
  // fixed-function clip planes, so either change needs new position uniforms.
  if (dirty_ & (kDirtyViewport | kDirtyClipPlanes | kDirtyTransforms)) {
    BuildPositionUniforms();
    ++generations_[kPositionGroup];
  }
  // The shader constants are uploaded straight from state_.vsConstants, so there is nothing to
  // build and raising the generation is enough.
  if (dirty_ & kDirtyConstants) ++generations_[kConstantGroup];
  // Several steps above test the same bits, so they can be cleared only after the last of them.
  dirty_ = 0;
  // Has to come before UploadUniforms, which writes to whichever program is in use.
  if (usedProgram_ != program_->name) {
    glUseProgram(program_->name);
    usedProgram_ = program_->name;
  }
  UploadUniforms(*program_);
  return D3D_OK;
}

bool Device::BindStreams(const VertexLayout& layout, GLuint userBuffer, UINT userStride) {
  // Pointing the attributes again on every draw makes the driver revalidate its vertex input.
  if (!userBuffer && streamsBound_) return true;
  DWORD wanted = 0;
  for (const VertexElement& e : layout.elements) {
    GLuint buffer = userBuffer;
    UINT stride = userStride;
    if (!userBuffer) {
      const Stream& stream = streams_[e.stream];
      // streamsBound_ is still false on this path, so the next draw from streams points all the
      // attributes again.
      if (!stream.buffer) return false;
      buffer = stream.buffer->Storage().Name();
      stride = stream.stride;
    }
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    AttributePointer(e, stride);
    wanted |= 1u << e.location;
  }
  // Moves from the enabled set to the wanted one. With locations 0 and 1 enabled and 0 and 2
  // wanted, it enables 2 and disables 1; left on, location 1 would go on fetching through the
  // pointer of an earlier layout.
  for (GLuint location = 0; location < 16; ++location) {
    DWORD bit = 1u << location;
    if ((wanted & bit) && !(enabledAttributes_ & bit)) glEnableVertexAttribArray(location);
    if (!(wanted & bit) && (enabledAttributes_ & bit)) glDisableVertexAttribArray(location);
  }
  enabledAttributes_ = wanted;
  // After a draw from a user buffer the attributes point at that buffer, so the next draw from
  // streams must set them again.
  streamsBound_ = !userBuffer;
  return true;
}

bool Device::DrawWrapped(const VertexLayout& layout, D3DPRIMITIVETYPE type, UINT primitives,
                         const VertexSource& source, HRESULT* result) {
  // Returning false means nothing was drawn and the caller goes on with its normal draw. Points,
  // lines and vertex shaders take that way without a look at the wrap states.
  if (type != D3DPT_TRIANGLELIST && type != D3DPT_TRIANGLESTRIP && type != D3DPT_TRIANGLEFAN) return false;
  if (state_.vertexShader & D3DFVF_RESERVED0) return false;
  std::vector<WrappedCoordinate> wrapped =
      FindWrappedCoordinates(layout, &state_.renderStates[D3DRS_WRAP0]);
  if (wrapped.empty()) return false;
  std::vector<BYTE> unrolled;
  // The draw counts as handled even when it fails, so the caller returns the error and doesn't
  // draw without wrapping.
  if (!source.vertices || !UnrollWrapped(type, primitives, source, wrapped, &unrolled)) {
    *result = D3DERR_INVALIDCALL;
    return true;
  }
  *result = D3D_OK;
  if (unrolled.empty()) return true;
  glBindBuffer(GL_ARRAY_BUFFER, upVertexBuffer_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(unrolled.size()), unrolled.data(), GL_STREAM_DRAW);
  BindStreams(layout, upVertexBuffer_, source.stride);
  // The unrolled data is a plain triangle list without indices: a strip of 4 triangles becomes 12
  // vertices, and with a stride of 32 its 384 bytes divide back to 12.
  glDrawArrays(GL_TRIANGLES, 0, GLsizei(unrolled.size() / source.stride));
  MarkTargetRendered();
  return true;
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
  UINT count = VertexCount(type, primitiveCount);
  if (count == 0) return D3DERR_INVALIDCALL;
  // Arguments are checked first, so a bad call still fails on a lost device, while a good one
  // reports success and draws nothing.
  if (cooperative_ != Cooperative::kOk) return D3D_OK;
  const VertexLayout* layout = nullptr;
  HRESULT hr = PrepareDraw(&layout);
  if (FAILED(hr)) return hr;
  if (const Stream& stream = streams_[0]; stream.buffer) {
    const BufferStorage& storage = stream.buffer->Storage();
    // No indices here, so the source carries a null index pointer and size 0, and reading begins
    // at startVertex.
    VertexSource source{storage.Bytes(), storage.Length(), stream.stride, nullptr, 0, startVertex, 0};
    if (DrawWrapped(*layout, type, primitiveCount, source, &hr)) return hr;
  }
  if (!BindStreams(*layout, 0, 0)) return D3DERR_INVALIDCALL;
  glDrawArrays(PrimitiveMode(type), GLint(startVertex), GLsizei(count));
  MarkTargetRendered();
  return D3D_OK;
}

// The minimum index and vertex count are unnamed because they aren't used; GL gets the index range
// from startIndex and the primitive count alone.
HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT, UINT, UINT startIndex,
                                     UINT primitiveCount) {
  UINT count = VertexCount(type, primitiveCount);
  if (count == 0 || !indices_) return D3DERR_INVALIDCALL;
  if (cooperative_ != Cooperative::kOk) return D3D_OK;
  UINT size = indices_->IndexSize();
  // The whole index range must fit in the buffer: 12 two-byte indices from startIndex 6 need (6 +
  // 12) * 2 = 36 bytes.
  if ((startIndex + count) * size > indices_->Storage().Length()) return D3DERR_INVALIDCALL;
  const VertexLayout* layout = nullptr;
  HRESULT hr = PrepareDraw(&layout);
  if (FAILED(hr)) return hr;
  if (const Stream& stream = streams_[0]; stream.buffer) {
    const BufferStorage& storage = stream.buffer->Storage();
    VertexSource source{storage.Bytes(), storage.Length(), stream.stride, indices_->Storage().Bytes(), size,
                        startIndex,      INT(baseVertex_)};
    if (DrawWrapped(*layout, type, primitiveCount, source, &hr)) return hr;
  }
  if (!BindStreams(*layout, 0, 0)) return D3DERR_INVALIDCALL;
  // Bound on every draw because BindStreams handles only the vertex side, and a draw from memory
  // may have left upIndexBuffer_ bound here.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_->Storage().Name());
  // startIndex becomes a byte offset, so 6 with two-byte indices is 12. GL adds baseVertex_ after
  // fetching each index, which spares rewriting the index data.
  glDrawElementsBaseVertex(PrimitiveMode(type), GLsizei(count),
                           size == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                           reinterpret_cast<const void*>(uintptr_t(startIndex * size)),
                           GLint(baseVertex_));
  MarkTargetRendered();
  return D3D_OK;
}

HRESULT Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount,
                                const void* vertices, UINT stride) {
  UINT count = VertexCount(type, primitiveCount);
  if (count == 0 || !vertices || stride == 0) return D3DERR_INVALIDCALL;
  // Direct3D leaves stream 0 unset after a draw from memory.
  streams_[0].buffer.Reset(nullptr);
  streams_[0].stride = 0;
  if (cooperative_ != Cooperative::kOk) return D3D_OK;
  const VertexLayout* layout = nullptr;
  HRESULT hr = PrepareDraw(&layout);
  if (FAILED(hr)) return hr;
  VertexSource source{static_cast<const BYTE*>(vertices), size_t(count) * stride, stride, nullptr, 0, 0, 0};
  if (DrawWrapped(*layout, type, primitiveCount, source, &hr)) return hr;
  glBindBuffer(GL_ARRAY_BUFFER, upVertexBuffer_);
  // Gives the buffer a new data store of exactly this draw's size; GL still completes earlier
  // draws with the contents they were issued with.
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(count) * stride, vertices, GL_STREAM_DRAW);
  // The result can be ignored: BindStreams fails only for an empty stream, and streams aren't
  // consulted when it is given a buffer.
  BindStreams(*layout, upVertexBuffer_, stride);
  glDrawArrays(PrimitiveMode(type), 0, GLsizei(count));
  MarkTargetRendered();
  return D3D_OK;
}

HRESULT Device::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount,
                                       UINT primitiveCount, const void* indices,
                                       D3DFORMAT indexFormat, const void* vertices,
                                       UINT stride) {
  UINT count = VertexCount(type, primitiveCount);
  if (count == 0 || !indices || !vertices || stride == 0 ||
      (indexFormat != D3DFMT_INDEX16 && indexFormat != D3DFMT_INDEX32))
    return D3DERR_INVALIDCALL;
  // Direct3D leaves both stream 0 and the indices unset after this call. They are dropped before
  // the device state is tested, so that holds on a lost device too.
  streams_[0].buffer.Reset(nullptr);
  streams_[0].stride = 0;
  indices_.Reset(nullptr);
  if (cooperative_ != Cooperative::kOk) return D3D_OK;
  const VertexLayout* layout = nullptr;
  HRESULT hr = PrepareDraw(&layout);
  if (FAILED(hr)) return hr;
  UINT indexSize = indexFormat == D3DFMT_INDEX32 ? 4 : 2;
  // Indices count from the start of `vertices`, not from minIndex, so the range begins at vertex
  // 0: a minIndex of 10 with 20 vertices covers 30.
  VertexSource source{static_cast<const BYTE*>(vertices), size_t(minIndex + vertexCount) * stride, stride,
                      static_cast<const BYTE*>(indices), indexSize, 0, 0};
  if (DrawWrapped(*layout, type, primitiveCount, source, &hr)) return hr;
  glBindBuffer(GL_ARRAY_BUFFER, upVertexBuffer_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(minIndex + vertexCount) * stride, vertices,
               GL_STREAM_DRAW);
  BindStreams(*layout, upVertexBuffer_, stride);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, upIndexBuffer_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(count) * indexSize, indices, GL_STREAM_DRAW);
  // The null pointer is byte offset 0 in the index buffer just filled. No base vertex is applied,
  // as the indices already refer to the uploaded vertices.
  glDrawElements(PrimitiveMode(type), GLsizei(count),
                 indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, nullptr);
  MarkTargetRendered();
  return D3D_OK;
}

}  // namespace d3d8
