/*
 * Reads a model file into CPU arrays, ties its materials to the current level and sorts its
 * triangles into batches. Load drops the previous contents, reads and checks the arrays, computes
 * the bounds and, if asked, continues with textures, level materials, lightmap and batches.
 * CreateDeviceObjects later looks the materials up again by name and attaches environment and
 * paint maps to the batches, so it relies on the per-material tables that Load has sized. Batches
 * point into the triangle array and must be rebuilt whenever it changes. The queries at the end
 * answer for single triangles, partly from the vertices of the object showing the model.
 */
#include "render/CPMTemplate.h"

#include <cfloat>
#include <cstring>
#include <map>
#include <memory>
#include <type_traits>

#include "core/CConsole.h"
#include "core/CLevel.h"
#include "core/CTemplateObject.h"
#include "core/EngineSettings.h"
#include "core/ErrorReport.h"
#include "core/Matrix3.h"
#include "core/StreamFile.h"
#include "core/StringUtil.h"
#include "core/TransparentQueue.h"
#include "core/qorScene.h"
#include "platform/crt/CrtString.h"
#include "render/CMaterial.h"
#include "render/CMeshDeformer.h"

static_assert(std::is_trivially_copyable_v<Vec3> && sizeof(Vec3) == 12, "positions are read straight into Vec3");

namespace {

// Added to the sort key of a transparent triangle when transparent parts get batches of their own.
// Material indices are bytes, so every shifted key lies above every opaque one: material 1 becomes
// 1025 and sorts after opaque material 200.
constexpr uint16_t kSeparateTransparentOffset = 1024;

// An array that is absent or has no elements consumes nothing from the file, leaves the vector
// empty and counts as success. Otherwise fewer elements than announced make it fail.
template <typename T>
bool readArray(StreamFile* file, std::vector<T>& array, size_t count, bool present) {
  array.clear();
  if (!present || count == 0) return true;
  array.resize(count);
  return FileRead(array.data(), sizeof(T), count, file) == count;
}

}  // namespace

CPMTemplate::CPMTemplate(const std::string& name) : m_modelName(name) {
  SetRenderable(false);
  SetUpdatable(false);
}

CPMTemplate::~CPMTemplate() {
  m_environment = false;
  m_ready = false;
  ReleaseStaticBuffers();
  FreeData();
}

// Old buffers and arrays go before the file is opened, so after a failed load the template is
// empty and does not keep its former model. The level's GetFileName serves as a path prefix here,
// directly joined to the file name.
bool CPMTemplate::Load(CLevel* level, const std::string& fileName, qorScene* scene, int32_t, bool loadMaterials) {
  if (!ReleaseDeviceObjects() || !FreeData()) return false;
  std::string path = (level ? level->GetFileName() : std::string()) + fileName;
  DebugTrace("CPMTemplate::Load(%s)\n", path.c_str());
  m_filePath.clear();
  m_console = scene ? scene->GetConsole() : nullptr;
  StreamFile* file = FileOpen(path.c_str(), "rb");
  // Set ahead of the test so that the early return already carries its reason; later steps
  // overwrite or clear it.
  m_loadFailure = "no such file";
  if (!file) return false;
  m_filePath = path;
  bool complete = ReadArrays(file);
  FileClose(file);
  const char* damage = complete ? CheckLoaded() : "shorter than its header announces";
  if (damage) {
    DebugTrace("CPMTemplate::Load(%s): damaged file, %s\n", path.c_str(), damage);
    m_loadFailure = std::string("damaged, ") + damage;
    FreeData();
    // FreeData leaves the header alone, so it is reset here; otherwise its flags and counts would
    // still describe arrays that are gone.
    m_header = PMHeader{};
    return false;
  }
  DebugTrace("Loaded %d vertices %d triangles %d materials %d helpers\n", m_header.numVertices,
             m_header.numTriangles, m_header.numMaterials, m_header.numHelpers);
  m_loadFailure.clear();
  // One entry per material, filled before LoadMaterials or CreateDeviceObjects write by index.
  // Neither of them resizes these tables, and without a level the entries stay unknown.
  m_levelMaterials.assign(m_materials.size(), kNoLevelMaterial);
  m_gatheredMaterials.assign(m_materials.size(), false);
  ComputeBounds(scene);
  if (loadMaterials) LoadMaterials(level, scene);
  return true;
}

// The order of the chain is the order of the arrays in the file, and each read starts where the
// last one stopped, so the terms cannot be swapped. The && stops at the first short array. Header
// flags decide whether normals and lightmap mappings are present, and a fixed mesh has no collapse
// map.
bool CPMTemplate::ReadArrays(StreamFile* file) {
  if (FileRead(&m_header, sizeof m_header, 1, file) != 1) return false;
  uint32_t nv = m_header.numVertices, nt = m_header.numTriangles;
  bool fixed = m_header.flags & kPMFixedMesh;
  return readArray(file, m_positions, nv, true) && readArray(file, m_collapseMap, nv, !fixed) &&
         readArray(file, m_normals, nv, m_header.flags & kPMNormals) && readArray(file, m_triangles, nt, true) &&
         readArray(file, m_lightmapMappings, nt, m_header.flags & kPMLightmapMapping) &&
         readArray(file, m_helpers, m_header.numHelpers, true) &&
         readArray(file, m_materials, m_header.numMaterials, true);
}

const char* CPMTemplate::CheckLoaded() const {
  return CheckPMModel(m_header, m_collapseMap.empty() ? nullptr : m_collapseMap.data(), m_triangles.data());
}

bool CPMTemplate::ComputeBounds(qorScene*) {
  Vec3 low(FLT_MAX, FLT_MAX, FLT_MAX), high(-FLT_MAX, -FLT_MAX, -FLT_MAX);
  for (const Vec3& p : m_positions) {
    if (p.x > high.x) high.x = p.x;
    if (p.y > high.y) high.y = p.y;
    if (p.z > high.z) high.z = p.z;
    if (p.x < low.x) low.x = p.x;
    if (p.y < low.y) low.y = p.y;
    if (p.z < low.z) low.z = p.z;
  }
  m_boxMin = low;
  m_boxMax = high;
  // Half the box diagonal, so the sphere around the box centre encloses the whole box. A box from
  // (0,0,0) to (2,4,4) has a diagonal of 6, giving radius 3 and centre (1,2,2).
  m_radius = (high - low).Length() * 0.5f;
  m_centre = (high + low) * 0.5f;
  return true;
}

bool CPMTemplate::LoadMaterials(CLevel* level, qorScene* scene) {
  if (!m_materials.empty()) {
    bool bumpMapping = ReadSetting(*scene, setting::kBumpMapping);
    m_textureNames.assign(m_materials.size(), std::string());
    std::string directory = (level ? level->GetFileName() : std::string()) + "Textures\\";
    for (uint32_t i = 0; i < m_materials.size(); ++i) LoadLevelMaterial(level, scene, i, directory, bumpMapping);
    if ((m_header.flags & kPMLightmapMapping) && !m_lightmapMappings.empty()) LoadLightmap(scene, directory);
  }
  // Has to follow the material loop, which fills the gathered flags that decide each triangle's
  // batch.
  BuildBatches();
  m_static = true;
  return true;
}

// Texture slot 0 takes the base texture, and slot 2 the "_normal" one, only if bump mapping is on
// and that texture loads. A missing base texture is at most logged; the material is still made.
void CPMTemplate::LoadLevelMaterial(CLevel* level, qorScene* scene, uint32_t i, const std::string& directory,
                                    bool bumpMapping) {
  auto material = std::make_unique<CMaterial>();
  const std::string& texture = m_textureNames[i] = GetTextureName(i);
  if (!scene->LoadTexture(directory, texture, -1) && !texture.empty() && scene->FirstDataFault(directory + texture))
    LogMessage(scene->GetConsole(), "Texture [%s%s] not found", directory.c_str(), texture.c_str());
  material->SetTexture(0, texture, nullptr);
  if (bumpMapping && scene->LoadTexture(directory, texture + "_normal", -1)) {
    material->SetTexture(2, texture + "_normal", nullptr);
  }
  // Set before the return for a missing level, because batching needs the flag even when there is
  // no level to hold the material.
  m_gatheredMaterials[i] = !m_separateTransparentBatches && IsMaterialTransparent(i);
  if (!level) return;
  std::string name = MaterialName(i);
  // A level that already holds the name keeps its own material.
  if (scene->InsertMaterial(material.get(), level, name)) material.release();
  int32_t index = level->FindNamedIndex(name);
  m_levelMaterials[i] = index < 0 ? kNoLevelMaterial : static_cast<uint16_t>(index);
}

void CPMTemplate::LoadLightmap(qorScene* scene, const std::string& directory) {
  // The lightmap is sought in a folder named after the model file, below the Textures directory.
  // The same relative name, without the directory, then finds the loaded texture in the scene.
  std::string name = GetFileTitle(m_filePath) + "\\lightmap";
  LogMessage(scene->GetConsole(), "using %s%s lightmap", directory.c_str(), name.c_str());
  scene->LoadTexture(directory, name, 1);
  m_lightmapTexture = scene->FindTexture(name);
}

// The map sorts by key, so batches come out in ascending material order, followed by the
// transparent ones or the single gathering batch (0x8000). Within a batch the triangles keep their
// file order.
void CPMTemplate::BuildBatches() {
  std::map<uint16_t, std::vector<const PMTriangle*>> byKey;
  for (const PMTriangle& triangle : m_triangles) {
    uint16_t key = triangle.material;
    if (m_separateTransparentBatches) {
      if (IsMaterialTransparent(triangle.material)) key += kSeparateTransparentOffset;
    } else if (m_gatheredMaterials[triangle.material]) {
      key = PMBatch::kGatheringKey;
    }
    byKey[key].push_back(&triangle);
  }
  m_batches.clear();
  for (auto& [key, triangles] : byKey) {
    PMBatch batch;
    // The offset served only for sorting, so the batch gets its plain material index back: 1025 is
    // stored as 1. An opaque and a transparent batch are therefore not told apart by the range of
    // their keys.
    batch.key = key == PMBatch::kGatheringKey ? key : triangles.front()->material;
    batch.triangles = std::move(triangles);
    m_batches.push_back(std::move(batch));
  }
}

// Clears the loaded data but not the device buffers, which callers release first. The header and
// the recalculation pairs also survive.
bool CPMTemplate::FreeData() {
  m_animations.clear();
  m_deformers.clear();
  m_vertexTriangles.clear();
  m_variantCounts.clear();
  m_staticCopy.clear();
  m_staticSize = 0;
  m_triangles.clear();
  m_materials.clear();
  m_positions.clear();
  m_normals.clear();
  m_collapseMap.clear();
  m_helpers.clear();
  // The batches hold pointers into m_triangles, so they must not outlive its contents.
  m_batches.clear();
  m_levelMaterials.clear();
  m_gatheredMaterials.clear();
  m_textureNames.clear();
  m_lightmapMappings.clear();
  // Only the pointer is dropped; the texture belongs to the scene.
  m_lightmapTexture = nullptr;
  m_ready = false;
  return true;
}

// Lowers the flags that CreateDeviceObjects raises again. Arrays, batches and level indices stay,
// so no file has to be read to recover.
bool CPMTemplate::ReleaseDeviceObjects() {
  m_environment = false;
  m_ready = false;
  ReleaseStaticBuffers();
  return true;
}

bool CPMTemplate::CreateDeviceObjects(IDirect3DDevice8*, qorScene* scene) {
  if (!ReleaseDeviceObjects()) return false;
  CLevel* level = scene->GetLevel();
  for (uint32_t i = 0; i < m_materials.size(); ++i) {
    if (!level) {
      // Without a level, every material maps to index 0 and the batches keep the maps they had.
      m_levelMaterials[i] = 0;
      continue;
    }
    int32_t index = level->FindNamedIndex(MaterialName(i));
    if (index < 0) {
      InsertLevelMaterial(level, scene, i);
      // The insertion reports no index, so the name is looked up a second time.
      index = level->FindNamedIndex(MaterialName(i));
    }
    m_levelMaterials[i] = index < 0 ? kNoLevelMaterial : static_cast<uint16_t>(index);
  }
  // Must come after the loop, since it finds each batch's material through the indices just
  // stored.
  if (level) ResolveBatchMaterials(scene, level);
  m_ready = true;
  return true;
}

// Slot 4 of a level material supplies the environment map, used only while the setting allows it;
// slot 6 supplies the paint map regardless of the setting. Both pointers are cleared first, so a
// batch whose material is not found keeps nothing from an earlier level. m_environment is only
// ever raised here; ReleaseDeviceObjects lowers it.
void CPMTemplate::ResolveBatchMaterials(qorScene* scene, CLevel* level) {
  bool environmentMapping = ReadSetting(*scene, setting::kEnvMapping);
  for (PMBatch& batch : m_batches) {
    if (batch.key == PMBatch::kUnfilled) continue;
    batch.environment = nullptr;
    batch.paint = nullptr;
    // The index may come from another level, or be unknown: such a batch has no extra maps.
    uint16_t index = GetLevelMaterialIndex(batch.key & 0x7FFF);
    if (index >= level->GetNamedObjectCount()) continue;
    CMaterial* material = level->GetNamedObjectAt(index);
    if (!material) continue;
    if (!material->GetTextureName(4).empty() && environmentMapping) {
      batch.environment = material;
      m_environment = true;
    }
    if (!material->GetTextureName(6).empty()) batch.paint = material;
  }
}

bool CPMTemplate::InitialUpdate(qorScene* scene, CLevel* level) {
  if (!level) return true;
  for (uint32_t i = 0; i < m_materials.size(); ++i) {
    int32_t index = level->FindNamedIndex(MaterialName(i));
    if (index < 0) InsertLevelMaterial(level, scene, i);
    m_levelMaterials[i] = index < 0 ? kNoLevelMaterial : static_cast<uint16_t>(index);
  }
  return true;
}

bool CPMTemplate::InsertLevelMaterial(CLevel* level, qorScene* scene, uint32_t i) {
  auto material = std::make_unique<CMaterial>();
  material->SetTexture(0, GetTextureName(i), nullptr);
  if (!scene->InsertMaterial(material.get(), level, MaterialName(i))) return false;
  // Ownership passes to the level only after a successful insertion; on refusal the unique_ptr
  // frees the material.
  material.release();
  return true;
}

void CPMTemplate::SetBumpMapping(bool on) {
  if (on == m_bump) return;
  m_bump = on;
  // The vertex layout depends on this flag, so buffers built for the other setting cannot be
  // reused.
  ReleaseStaticBuffers();
}

void CPMTemplate::SetUseStaticBuffers(bool on) {
  if (on == m_static) return;
  m_static = on;
  if (!on) ReleaseStaticBuffers();
}

// The name may fill its field without a terminating zero, hence the bounded length. The index is
// not checked, so callers must pass one below the material count.
std::string CPMTemplate::GetTextureName(uint32_t material) const {
  const char* texture = m_materials[material].texture;
  return std::string(texture, strnlen(texture, kPMTextureNameSize));
}

uint16_t CPMTemplate::GetLevelMaterialIndex(uint32_t material) const {
  return material < m_levelMaterials.size() ? m_levelMaterials[material] : kNoLevelMaterial;
}

bool CPMTemplate::IsMaterialTransparent(uint32_t material) const {
  return m_materials[material].flags & kPMMaterialTransparent;
}

// The first match in file order wins when names repeat. The pointer leads into m_helpers and is
// valid until the next load or FreeData.
const PMHelper* CPMTemplate::FindHelper(const char* name) const {
  if (!name) return nullptr;
  for (const PMHelper& helper : m_helpers) {
    std::string helperName(helper.name, strnlen(helper.name, kPMHelperNameSize));
    if (crt::stricmp(helperName.c_str(), name) == 0) return &helper;
  }
  return nullptr;
}

std::string CPMTemplate::MaterialName(uint32_t material) const {
  return "Material[" + m_modelName + "] - [" + std::to_string(material) + "]";
}

bool CPMTemplate::IsTriangleTransparent(int32_t triangle) const {
  if (triangle < 0 || static_cast<uint32_t>(triangle) >= m_triangles.size()) return false;
  return IsMaterialTransparent(m_triangles[triangle].material);
}

// Outside the triangles, the corners are left untouched and transparent is false. Positions come
// from the object, so a deformed or animated shape is returned as it currently stands, in world
// space.
uint16_t CPMTemplate::GetTriangleCorners(CTemplateObject* object, int32_t triangle, TransparentVertex corners[3],
                                         bool& transparent) const {
  transparent = false;
  if (triangle < 0 || static_cast<uint32_t>(triangle) >= m_triangles.size()) return kNoLevelMaterial;
  const PMTriangle& t = m_triangles[triangle];
  const Matrix4& world = object->GetModelMatrix();
  // Without generated normals, each corner gets the fixed normal (0,1,0), which is not rotated
  // with the object.
  const Vec3* normals = object->GetGenNormals() ? object->GetVertexNormals() : nullptr;
  Matrix3 rotation;
  rotation.FromMatrix4(world);
  for (int k = 0; k < 3; ++k) {
    // Reverses the winding: output 0, 1, 2 takes corners 2, 1, 0. The mapping must be given this
    // original corner number, not k.
    int corner = 2 - k;
    uint16_t vertex = t.corner[corner];
    Vec3 position = object->GetVertexPosition(vertex);
    corners[k].position = position.TransformCoord(world);
    corners[k].normal = normals ? normals[vertex].TransformMatrix3(rotation) : Vec3(0.0f, 1.0f, 0.0f);
    float uv[2];
    // The mapping is evaluated on the model-space position, before the world transform; otherwise
    // the texture would slide as the object moves.
    PMEvaluateMapping(t.mapping, IsFixedMesh(), corner, position.x, position.y, position.z, uv);
    corners[k].u0 = uv[0];
    corners[k].v0 = -uv[1];
  }
  corners[0].u1 = 0.0f;
  corners[0].v1 = 0.0f;
  transparent = IsMaterialTransparent(t.material);
  return GetLevelMaterialIndex(t.material);
}

// Grows a set from the start triangle, marking the vertices reached so far. With triangles 0
// (0,1,2), 1 (4,5,6) and 2 (2,3,4) of one material, starting at 0 takes 2 through vertex 2, then 1
// through vertex 4, giving 0, 2, 1. Triangles that share only a position, not a vertex index, do
// not connect.
void CPMTemplate::GetConnectedTriangles(int32_t triangle, std::vector<int32_t>& connected) const {
  connected.clear();
  if (triangle < 0 || static_cast<uint32_t>(triangle) >= m_triangles.size()) return;
  std::vector<bool> listed(m_triangles.size(), false);
  std::vector<bool> reached(m_positions.size(), false);
  auto take = [&](uint32_t index) {
    connected.push_back(static_cast<int32_t>(index));
    listed[index] = true;
    for (uint16_t corner : m_triangles[index].corner) reached[corner] = true;
  };
  take(static_cast<uint32_t>(triangle));
  uint8_t material = m_triangles[triangle].material;
  // Each round takes the first triangle in file order that touches the list, as a fresh scan would.
  for (bool grown = true; grown;) {
    grown = false;
    // The scan stops after each find and restarts at 0, since the new vertices may connect a
    // triangle already passed over. Every round but the last lists one more triangle, so the loop
    // ends, but its cost can grow with the square of the triangle count.
    for (uint32_t i = 0; i < m_triangles.size() && !grown; ++i) {
      const PMTriangle& t = m_triangles[i];
      if (listed[i] || t.material != material) continue;
      if (reached[t.corner[0]] || reached[t.corner[1]] || reached[t.corner[2]]) {
        take(i);
        grown = true;
      }
    }
  }
}
