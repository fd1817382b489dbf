/*
 * Keeps a layer of coloured triangles over the level's shadow-receiving surfaces and multiplies it
 * onto the picture. Build collects the triangles from the level's objects into vertex, index and
 * batch lists; the text commands then darken, adjust, blur, save or load the vertex colours. The
 * lists in memory are the master copy and the device buffers are a disposable one, which Render
 * creates when missing. A colour change therefore shows after the buffers have been released.
 * Build must come before the colour commands, since they work on the vertices it collected.
 */
#include "render/CShadowCoverage.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/CConsole.h"
#include "core/CLevel.h"
#include "core/CTemplateObject.h"
#include "core/DeviceMatrix.h"
#include "core/GamePath.h"
#include "core/HitInfo.h"
#include "core/ObjectHandle.h"
#include "core/ParseValue.h"
#include "core/StreamFile.h"
#include "core/StringUtil.h"
#include "core/qorScene.h"
#include "platform/AtomicFile.h"
#include "platform/crt/CrtFile.h"
#include "platform/d3d8/DeviceHelpers.h"
#include "render/CPMTemplate.h"
#include "render/MaterialParams.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr float kRayLength = 5000.0f;

// Each of the four channels of the colour through the function.
template <typename F>
uint32_t mapChannels(uint32_t colour, F&& f) {
  uint32_t out = 0;
  // The function is called for the lowest byte first, then upwards. Blur counts its shift along
  // with these calls, so the order must stay. Alpha is treated like the other channels.
  for (int shift = 0; shift < 32; shift += 8) out |= (static_cast<uint32_t>(f((colour >> shift) & 0xFF)) & 0xFF) << shift;
  return out;
}

// Where no file stands, or a coverage file: a vertex count and as many colours, nothing more.
bool mayWriteOver(const std::string& path) {
  // A file that exists but cannot be opened gives an errno other than ENOENT and is refused. A
  // count of 3 demands exactly 16 bytes.
  FILE* file = crt::fopen(path.c_str(), "rb");
  if (!file) return errno == ENOENT;
  uint32_t count = 0;
  bool coverage = std::fread(&count, sizeof count, 1, file) == 1 && std::fseek(file, 0, SEEK_END) == 0 &&
                  std::ftell(file) == 4 + 4 * static_cast<long>(count);
  std::fclose(file);
  return coverage;
}

// Script numbers of any size (or none) clamped before they become integers.
int32_t clampToInt(float value, float lowest, float highest) {
  // The comparison is false for a value that is no number, which then becomes the lowest. With
  // limits 0 and 255, 300 gives 255 and -5 gives 0.
  return static_cast<int32_t>(value > lowest ? std::min(value, highest) : lowest);
}

// Percent of n as a vertex index. The single-precision 0.01 lies a little below 0.01, and the
// product is kept wider than a float so that 10 x 50 percent gives 4, not a rounded 5.
int32_t sliceIndex(size_t n, float percent) {
  double at = static_cast<double>(n) * percent * static_cast<double>(0.01f);
  return static_cast<int32_t>(at > -1.0 ? std::min(at, static_cast<double>(n)) : -1.0);
}

// At most five words from the first 254 characters; missing words are empty.
std::vector<std::string> words(const char* line) {
  std::string text(line, strnlen(line, 254));
  std::vector<std::string> out;
  size_t at = 0;
  while (out.size() < 5) {
    at = text.find_first_not_of(" \t\r\n", at);
    if (at == std::string::npos) break;
    size_t end = text.find_first_of(" \t\r\n", at);
    out.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    // After the last word this is npos, from which the next search finds nothing, so the loop
    // ends.
    at = end;
  }
  out.resize(5);
  return out;
}

}  // namespace

CShadowCoverage::~CShadowCoverage() { ReleaseDeviceObjects(); }

// Nothing is lost here: the next Render fills new buffers from the lists in memory. This is also
// how changed colours reach the screen.
bool CShadowCoverage::ReleaseDeviceObjects() {
  ReleaseInterface(m_vertexBuffer);
  ReleaseInterface(m_indexBuffer);
  return true;
}

bool CShadowCoverage::Build(qorScene* scene, CLevel* level) {
  m_facesLeftOut = 0;
  for (size_t i = 0; i < level->GetObjectCount(); ++i) {
    CTemplateObject* object = level->GetObjectAt(i)->AsTemplateObject();
    if (object && object->GetTemplate()) CollectObject(scene, object);
  }
  LogMessage(scene->GetConsole(), "CShadowCoverage: %d vertices %d triangles total in coverage",
             static_cast<int>(m_vertices.size()), static_cast<int>(m_indices.size() / 3));
  if (m_facesLeftOut > 0) {
    LogMessage(scene->GetConsole(), "CShadowCoverage: %u triangles left out past %d vertices", m_facesLeftOut,
               static_cast<int>(kMaxVertices));
  }
  return true;
}

// Adds one object's shadow-receiving triangles, in world space, as a single batch. Positions are
// fixed at this moment, so an object that moves later leaves its coverage behind. A material
// without parameters counts as not receiving.
void CShadowCoverage::CollectObject(qorScene* scene, CTemplateObject* object) {
  CPMTemplate* model = object->GetTemplate();
  std::vector<bool> receives(model->GetNumMaterials());
  for (uint32_t m = 0; m < model->GetNumMaterials(); ++m) {
    const MaterialParams* params = scene->FindMaterial(ToLower(model->GetTextureName(m)));
    receives[m] = params && params->receiveShadow;
  }
  // Maps the model's vertex numbers to coverage vertices, with -1 for those not added yet. Corners
  // shared by triangles are thus stored once per object. A fresh map for each object keeps its
  // vertices in one unbroken run, which the batch's first vertex and count depend on.
  std::vector<int32_t> remap(model->GetNumVertices(), -1);
  CoverageBatch batch{ObjectToHandle(object), static_cast<uint32_t>(m_indices.size()), 0,
                      static_cast<uint32_t>(m_vertices.size()), 0};
  const Matrix4& world = object->GetModelMatrix();
  const PMTriangle* triangles = model->GetTriangles();
  for (uint32_t t = 0; t < model->GetNumTriangles(); ++t) {
    const PMTriangle& triangle = triangles[t];
    if (triangle.material >= receives.size() || !receives[triangle.material]) continue;
    int added = 0;
    for (int k = 0; k < 3; ++k) added += remap[triangle.corner[k]] < 0;
    // Past this, 16-bit indices would wrap onto other vertices.
    if (m_vertices.size() + added > kMaxVertices) {
      ++m_facesLeftOut;
      // Goes on instead of stopping, because a later triangle whose corners are all stored already
      // needs no new vertices and still fits.
      continue;
    }
    // Corners are stored last to first, which reverses the winding compared with the model's.
    for (int k = 2; k >= 0; --k) {
      uint16_t corner = triangle.corner[k];
      if (remap[corner] < 0) {
        Vec3 p = model->GetVertices()[corner].TransformCoord(world);
        remap[corner] = static_cast<int32_t>(m_vertices.size());
        // Raised one unit so that coverage over a level floor does not lie at the floor's own
        // depth. White is the neutral start, since drawing multiplies by this colour.
        m_vertices.push_back({p.x, p.y + 1.0f, p.z, kWhite});
        ++batch.vertexCount;
      }
      m_indices.push_back(static_cast<uint16_t>(remap[corner]));
    }
    ++batch.triangleCount;
  }
  if (batch.triangleCount > 0) m_batches.push_back(batch);
}

// Ends with both buffers or neither: a failure at any step releases what was made before, so the
// next Render starts over. Default-pool buffers must be released before a Direct3D 8 device can be
// reset, while managed ones survive it.
bool CShadowCoverage::CreateBuffers(IDirect3DDevice8* device, qorScene* scene) {
  ReleaseDeviceObjects();
  D3DPOOL pool = scene->IsOptimizedForCompatibility() ? D3DPOOL_MANAGED : D3DPOOL_DEFAULT;
  UINT indexBytes = static_cast<UINT>(m_indices.size() * sizeof(uint16_t));
  if (FAILED(device->CreateIndexBuffer(indexBytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, pool, &m_indexBuffer))) {
    m_indexBuffer = nullptr;
    return false;
  }
  scene->RegisterDeviceResource("qorShadowCoverage", m_indexBuffer);
  BYTE* data = nullptr;
  if (FAILED(m_indexBuffer->Lock(0, indexBytes, &data, 0))) {
    ReleaseDeviceObjects();
    return false;
  }
  std::memcpy(data, m_indices.data(), indexBytes);
  m_indexBuffer->Unlock();
  UINT vertexBytes = static_cast<UINT>(m_vertices.size() * sizeof(CoverageVertex));
  if (FAILED(device->CreateVertexBuffer(vertexBytes, D3DUSAGE_WRITEONLY, D3DFVF_XYZ | D3DFVF_DIFFUSE, pool,
                                        &m_vertexBuffer))) {
    m_vertexBuffer = nullptr;
    ReleaseDeviceObjects();
    return false;
  }
  scene->RegisterDeviceResource("qorShadowCoverage", m_vertexBuffer);
  if (FAILED(m_vertexBuffer->Lock(0, vertexBytes, &data, 0))) {
    ReleaseDeviceObjects();
    return false;
  }
  std::memcpy(data, m_vertices.data(), vertexBytes);
  m_vertexBuffer->Unlock();
  return true;
}

int32_t CShadowCoverage::Render(IDirect3DDevice8* device, qorScene* scene) {
  if (scene->IsMirroredPass() || m_indices.empty()) return 0;
  if (!HasBuffers() && !CreateBuffers(device, scene)) return 0;
  DWORD fog = 0;
  device->GetRenderState(D3DRS_FOGCOLOR, &fog);
  // Where fog applies, it pulls the layer towards white, and multiplying by white changes nothing.
  // Distant shadows so fade out with the fog instead of tinting the scene with its colour.
  device->SetRenderState(D3DRS_FOGCOLOR, kWhite);
  D3DMATRIX savedProjection;
  device->GetTransform(D3DTS_PROJECTION, &savedProjection);
  SetDeviceTransform(device, D3DTS_PROJECTION, scene->GetMatrix(qorScene::kMatrixProjection));
  // The vertices are already in world space, so the world transform is the identity.
  SetDeviceTransform(device, D3DTS_WORLD, Matrix4());

  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  // Source times destination plus nothing: the vertex colour multiplies what is already on the
  // screen. White leaves a pixel as it is, and a channel of 128 roughly halves it.
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_DESTCOLOR);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  // At stage 0 the current colour is the interpolated vertex colour, so no texture takes part.
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_CURRENT);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  device->SetStreamSource(0, m_vertexBuffer, sizeof(CoverageVertex));
  device->SetIndices(m_indexBuffer, 0);
  device->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
  for (const CoverageBatch& batch : m_batches) {
    // The handle is resolved on every draw, so the coverage of a deleted or hidden object
    // disappears with it.
    CSceneObject* source = HandleToObject(batch.object);
    if (!source || !source->GetVisible()) continue;
    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, batch.firstVertex, batch.vertexCount, batch.firstIndex,
                                 batch.triangleCount);
  }
  device->SetStreamSource(0, nullptr, 0);
  device->SetIndices(nullptr, 0);
  // Depth writes, blending, projection and fog colour are set back here. Alpha test, blend
  // factors, texture stages and the world transform stay as set above, so later drawing has to
  // choose its own.
  device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->SetTransform(D3DTS_PROJECTION, &savedProjection);
  device->SetRenderState(D3DRS_FOGCOLOR, fog);
  return 0;
}

// Casts a ray from each vertex in the slice along the sun direction and darkens the vertex if
// something is hit. The slice lets a script spread the work over several calls; for ten vertices,
// 0 to 50 percent covers vertices 0 to 4. The device buffers are left alone, so the result shows
// after a release such as "resetbuffers".
void CShadowCoverage::BuildShadows(qorScene* scene, float fromPercent, float toPercent) {
  size_t n = m_vertices.size();
  if (n == 0) return;
  Vec3 ray = scene->GetSunDirection() * kRayLength;
  int32_t last = static_cast<int32_t>(n) - 1;
  int32_t first = std::clamp(sliceIndex(n, fromPercent), 0, last);
  int32_t end = std::clamp(sliceIndex(n, toPercent), 0, last);
  if (first > end) std::swap(first, end);
  for (int32_t i = first; i <= end; ++i) {
    CoverageVertex& vertex = m_vertices[i];
    // Starts ten units above the vertex, so that the ray does not begin on the surface being
    // shaded.
    Vec3 p(vertex.x, vertex.y + 10.0f, vertex.z);
    HitInfo hit;
    if (!scene->IntersectLine(hit, p, p + ray)) continue;
    float d = (hit.point - p).Length();
    // Maps the distance to a grey from 127 for a hit close by up to about 255 at full ray length,
    // so near blockers shade more. A hit at 1000 units gives 127 + 25 = 152, and a white channel
    // becomes (255 + 152) / 2 = 203. Each further run averages again, taking that 203 to 177, so
    // repeated runs add up until Clear.
    int32_t v = 127 - static_cast<int32_t>(std::min(d, kRayLength) * 0.0002f * -128.0f);
    vertex.colour = mapChannels(vertex.colour, [v](uint32_t k) { return (k + v) / 2; });
  }
}

void CShadowCoverage::Clear() {
  for (CoverageVertex& vertex : m_vertices) vertex.colour = kWhite;
  ReleaseDeviceObjects();
}

void CShadowCoverage::BrightnessContrast(float a, int32_t b) {
  float gain = 1.0f + a / 255.0f;
  for (CoverageVertex& vertex : m_vertices) {
    vertex.colour = mapChannels(vertex.colour, [&](uint32_t k) {
      // Brightness is added before the gain is applied. With a = 255 the gain is 2, so a channel
      // of 100 with b = 20 becomes 240; a = -255 turns everything black.
      return static_cast<uint32_t>(clampToInt((static_cast<float>(k) + static_cast<float>(b)) * gain, 0.0f, 255.0f));
    });
  }
  ReleaseDeviceObjects();
}

// Mixes each vertex with its neighbours inside the radius, near ones more strongly. It works in
// place, so later vertices see neighbours already blurred and the result depends on vertex order.
// Comparing each vertex with all the others makes the time grow with the square of their number.
void CShadowCoverage::Blur(float radius) {
  ReleaseDeviceObjects();
  // Written as a negation so that a radius that is no number is turned away along with zero and
  // negative ones, before the division by it below.
  if (!(radius > 0.0f)) return;
  for (size_t i = 0; i < m_vertices.size(); ++i) {
    CoverageVertex& vertex = m_vertices[i];
    uint32_t colour = vertex.colour;
    for (size_t j = 0; j < m_vertices.size(); ++j) {
      if (j == i) continue;
      const CoverageVertex& other = m_vertices[j];
      float dx = other.x - vertex.x, dy = other.y - vertex.y, dz = other.z - vertex.z;
      // The box test drops most far vertices before the squared distance is worked out.
      if (std::fabs(dx) > radius || std::fabs(dy) > radius || std::fabs(dz) > radius) continue;
      float s2 = dx * dx + dy * dy + dz * dz;
      if (s2 >= radius * radius) continue;
      float w = std::sqrt(s2) / radius * 256.0f;
      auto a = static_cast<uint32_t>(256.0f - w), b = static_cast<uint32_t>(w);
      uint32_t neighbour = other.colour;
      int shift = 0;
      colour = mapChannels(colour, [&](uint32_t k) {
        uint32_t kj = (neighbour >> shift) & 0xFF;
        shift += 8;
        // The weights are in 256ths. At half the radius both are 128, so a channel of 200 beside
        // one of 100 becomes (128 x 150 + 128 x 200) / 256 = 175. At distance 0 the result is the
        // plain average of the two.
        return (a * ((kj + k) >> 1) + b * k) >> 8;
      });
    }
    vertex.colour = colour;
  }
}

bool CShadowCoverage::Save(const std::string& path) const {
  // A level script names the file, and may come with a downloaded arena: it writes only in the
  // game's folders, and over no model, script, setting or saved game.
  std::string disk = GameWritePath(path);
  if (disk.empty() || !mayWriteOver(path)) return false;
  // The file holds the vertex count and then the colours in list order, without positions.
  auto count = static_cast<uint32_t>(m_vertices.size());
  std::string bytes(reinterpret_cast<const char*>(&count), sizeof count);
  for (const CoverageVertex& vertex : m_vertices) bytes.append(reinterpret_cast<const char*>(&vertex.colour), 4);
  // Through a new file renamed over the old: a failed save leaves the old file whole.
  return ReplaceFile(disk, bytes);
}

// Reads all the colours into a separate list first, so a missing, cut short or mismatched file
// leaves the present ones untouched. A missing file is passed over without a message.
void CShadowCoverage::Load(qorScene* scene, const std::string& path) {
  StreamFile* file = FileOpen(path.c_str(), "rb");
  if (!file) return;
  uint32_t count = 0;
  size_t expected = m_vertices.size();
  std::vector<uint32_t> colours;
  bool whole = FileRead(&count, sizeof count, 1, file) == 1 && count == expected;
  if (whole) {
    colours.resize(count);
    size_t read = FileRead(colours.data(), sizeof(uint32_t), count, file);
    // A file cut short is refused whole: its count then tells how many colours it holds.
    if (read != count) count = static_cast<uint32_t>(read);
    whole = read == expected;
  }
  FileClose(file);
  if (!whole) {
    LogMessage(scene->GetConsole(), "CShadowCoverage: loading vertices colors failed - %d vertices (should be %d)",
               static_cast<int>(count), static_cast<int>(expected));
    return;
  }
  // Colours and vertices pair up by place in the list, so Build must collect in the same order as
  // when the file was saved. Changing that order makes existing files wrong even where the count
  // still matches.
  for (size_t i = 0; i < expected; ++i) m_vertices[i].colour = colours[i];
  ReleaseDeviceObjects();
}

// The command word is matched in any case, while its arguments keep theirs, which matters for file
// names. A known command returns true even when its work fails, as a refused save does; an unknown
// one returns false.
bool CShadowCoverage::OnCommand(qorScene* scene, int32_t id, void* data) {
  if (id != kCommandText || !data) return false;
  std::vector<std::string> word = words(static_cast<const char*>(data));
  std::string command = ToLower(word[0]);
  if (command == "buildshadows") {
    BuildShadows(scene, ParseFloat(word[1], 0), ParseFloat(word[2], 0));
  } else if (command == "clear") {
    Clear();
  } else if (command == "bc") {
    BrightnessContrast(ParseFloat(word[1], 0), ParseInt(word[2], 0));
  } else if (command == "blur") {
    Blur(ParseFloat(word[1], 0));
  } else if (command == "save") {
    Save(word[1]);
  } else if (command == "load") {
    Load(scene, word[1]);
  } else if (command == "resetbuffers") {
    ReleaseDeviceObjects();
  } else {
    return false;
  }
  return true;
}
