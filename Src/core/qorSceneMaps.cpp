// The scene's registries: model factories, textures, model templates, material parameter
// blocks, and objects found by name or by a line through them.
#include <utility>

#include "core/CConsole.h"
#include "core/CLevel.h"
#include "render/CMaterial.h"
#include "render/CPMTemplate.h"
#include "core/CScriptHost.h"
#include "core/CSoundManager.h"
#include "render/CTexture.h"
#include "core/HitInfo.h"
#include "render/MaterialParams.h"
#include "core/SceneLocks.h"
#include "core/StringUtil.h"
#include "effects/qorWater.h"
#include "physics/CBox.h"
#include "physics/CCar.h"
#include "physics/CCharacter.h"
#include "platform/crt/CrtString.h"
#include "core/qorScene.h"

namespace {

constexpr const char* kCarModels[] = {
    "models\\concept",  "models\\concept2", "models\\concept3", "models\\concept4", "models\\concept5",
    "models\\concept6", "models\\concept7", "models\\concept8", "models\\pikap",    "models\\jeep",
    "models\\furgon",   "models\\furgon1",  "models\\bus",      "models\\taxi",     "models\\police",
    "models\\tcar1",    "models\\universal",
};

// Parameter blocks are looked up by the lower-case name of the base texture, so a texture named
// "Wall" takes the block "wall". Without such a block "default" is used, and if that is missing
// too the material gets null, which IsAdditiveLevelMaterial allows for.
void linkMaterial(const qorScene* scene, CMaterial* material) {
  MaterialParams* parameters = scene->FindMaterial(ToLower(material->GetTextureName(CMaterial::kBaseSlot)));
  material->SetParameters(parameters ? parameters : scene->FindMaterial("default"));
}

// Compares addresses, not names, so another object with the same name does not count.
bool isInObjectList(const CLevel* level, const CSceneObject* object) {
  for (const CLevel::ObjectEntry& entry : level->GetObjects()) {
    if (entry.object == object) return true;
  }
  return false;
}

}  // namespace

void qorScene::RegisterModelFactories() {
  RegisterModelFactory("box", CreateBox);
  RegisterModelFactory("models\\blackguy_with_bat", CreateCharacter);
  for (const char* model : kCarModels) RegisterModelFactory(model, CreateCar);
}

// Replaces the callback when the name is already present in any letter case. Each name therefore
// has one entry, and the first match in CreateObjectByModel is the only one.
void qorScene::RegisterModelFactory(const std::string& modelName, ModelFactoryCallback callback) {
  for (auto& [name, existing] : m_factories) {
    if (crt::stricmp(name.c_str(), modelName.c_str()) == 0) {
      existing = callback;
      return;
    }
  }
  m_factories.emplace_back(modelName, callback);
}

// An unknown name and an entry with a null callback both give null. The lock stays held while the
// callback builds the object.
CSceneObject* qorScene::CreateObjectByModel(const char* modelName) {
  if (!modelName) return nullptr;
  ScopedLock guard(GetSceneLock(SceneLock::kModelFactories));
  for (const auto& [name, callback] : m_factories) {
    if (crt::stricmp(name.c_str(), modelName) == 0) return callback ? callback() : nullptr;
  }
  return nullptr;
}

bool qorScene::LoadTexture(const std::string& directory, const std::string& name, int32_t mipLevels) {
  ScopedLock guard(GetSceneLock(SceneLock::kTextureLoading));
  if (name.empty()) return false;
  // A texture already registered counts as loaded, so its file is not read again and the given
  // directory and mip levels have no effect.
  if (FindTexture(name)) return true;
  auto texture = std::make_unique<CTexture>(directory, name, mipLevels);
  if (texture->IsEmpty()) return false;
  // Ownership passes through the raw pointer: release gives it up here and RegisterTexture puts it
  // straight into the map.
  return RegisterTexture(texture.release());
}

// Tells whether a fault in this file should be reported now. The first call for "Car.pm" gives
// true and a later one for "car.pm" gives false. Once the set holds kMaxDataFaults names it stops
// growing: names already in it stay silent, while a new name gives true every time.
bool qorScene::FirstDataFault(const std::string& file) {
  std::string name = ToLower(file);
  if (m_dataFaults.size() < kMaxDataFaults) return m_dataFaults.insert(std::move(name)).second;
  return !m_dataFaults.contains(name);
}

// Takes ownership. A different texture already stored under this name is destroyed, so pointers to
// it obtained from FindTexture become invalid.
bool qorScene::RegisterTexture(CTexture* texture) {
  ScopedLock guard(GetSceneLock(SceneLock::kTextureMap));
  m_textures[texture->GetName()].reset(texture);
  return true;
}

CTexture* qorScene::FindTexture(const std::string& name) const {
  auto found = m_textures.find(name);
  return found == m_textures.end() ? nullptr : found->second.get();
}

// Each model is loaded once for the whole scene and then shared between levels. For a model
// already held, only the level's list is brought up to date, and the arguments for materials and
// transparent batches are ignored.
CPMTemplate* qorScene::LoadTemplate(const std::string& modelName, CLevel* level, int32_t unused, bool loadMaterials,
                                    bool separateTransparentBatches) {
  // RegisterTemplate takes this same lock while it is held here, so the lock has to allow a second
  // entry by the same thread.
  ScopedLock guard(GetSceneLock(SceneLock::kTemplateLoading));
  auto found = m_templates.find(modelName);
  if (found == m_templates.end()) {
    if (m_templates.size() >= kMaxTemplates) {
      // The exchange sets the flag and returns its old value, so the warning appears once however
      // many further models are asked for.
      if (!std::exchange(m_templatesFull, true))
        LogMessage(m_console, "Warning: no more models are loaded: the game holds %zu", kMaxTemplates);
      return nullptr;
    }
    auto loaded = std::make_unique<CPMTemplate>(modelName);
    loaded->SetSeparateTransparentBatches(separateTransparentBatches);
    // The script event comes before Load, so it is sent even for a model that then fails to load.
    GetScriptHost()->CallEvent("template_OnLoad", {modelName});
    if (!loaded->Load(level, modelName + ".pm", this, unused, loadMaterials)) {
      if (FirstDataFault(modelName + ".pm")) {
        LogMessage(m_console, "Warning: Can't load template [%s]", modelName.c_str());
        LogMessage(m_console, "%s.pm: %s", modelName.c_str(), loaded->GetLoadFailure().c_str());
      }
      return nullptr;
    }
    CPMTemplate* entered = RegisterTemplate(std::move(loaded));
    // Queued as not owned, because m_templates keeps the template alive and several levels may
    // list it. A level that deleted it would leave the others with a dead pointer.
    level->QueueObject(entered, false);
    return entered;
  }
  // The template was loaded earlier, perhaps for another level. This level still has to list it,
  // and the script event is repeated for it.
  if (!isInObjectList(level, found->second.get())) {
    level->QueueObject(found->second.get(), false);
    GetScriptHost()->CallEvent("template_OnLoad", {modelName});
  }
  return found->second.get();
}

CPMTemplate* qorScene::RegisterTemplate(std::unique_ptr<CPMTemplate> modelTemplate) {
  ScopedLock guard(GetSceneLock(SceneLock::kTemplateLoading));
  std::string name = modelTemplate->GetModelName();
  // If the name is already taken, the stored template is kept and returned, and the one passed in
  // is destroyed. Callers must go on with the returned pointer, as LoadTemplate does.
  return m_templates.try_emplace(name, std::move(modelTemplate)).first->second.get();
}

MaterialParams* qorScene::FindMaterial(const std::string& name) const {
  auto found = m_materials.find(name);
  return found == m_materials.end() ? nullptr : found->second.get();
}

MaterialParams* qorScene::GetOrCreateMaterial(const std::string& name) {
  std::unique_ptr<MaterialParams>& entry = m_materials[name];
  if (!entry) entry = std::make_unique<MaterialParams>();
  return entry.get();
}

// Clears the values but keeps the blocks, so pointers to them stay valid.
void qorScene::ResetMaterials() {
  for (auto& [name, parameters] : m_materials) parameters->Clear();
}

// Destroys the blocks themselves, so pointers obtained from FindMaterial or GetOrCreateMaterial
// are dead afterwards. RelinkMaterials gives the levels' materials current ones.
void qorScene::ClearMaterials() { m_materials.clear(); }

// A "default" block that already exists is left as it is. Otherwise white diffuse and 15 percent
// ambient light are set for materials that linkMaterial finds no block for.
void qorScene::EnsureDefaultMaterial() {
  if (FindMaterial("default")) return;
  MaterialParams* fallback = GetOrCreateMaterial("default");
  fallback->material.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
  fallback->material.Ambient = {0.15f, 0.15f, 0.15f, 0.15f};
}

// On success the level owns the material. When the name is already used in the level nothing is
// queued, and the material remains the caller's to free.
bool qorScene::InsertMaterial(CMaterial* material, CLevel* level, const std::string& name) {
  if (level->FindNamedIndex(name) >= 0) return false;
  level->QueueObject(material, true);
  level->AddNamedMaterial(name, material);
  linkMaterial(this, material);
  return true;
}

// Covers the named materials of every level in the map, not only the current one, so a later
// switch needs no relinking.
void qorScene::RelinkMaterials() {
  for (const auto& [name, level] : m_levels) {
    for (size_t i = 0; i < level->GetNamedObjectCount(); ++i) linkMaterial(this, level->GetNamedObjectAt(i));
  }
}

// "OpenAL" and "Water" are matched exactly and before anything else, so they hide level objects
// with those names. Then come the level's named materials, and last its object list, where letter
// case is ignored and the first match wins.
CSceneObject* qorScene::FindObject(const char* name) const {
  if (!name) return nullptr;
  std::string wanted = name;
  if (wanted == "OpenAL") return CSoundManager::GetInstance();
  if (wanted == "Water") return GetLevelWater();
  if (!m_level) return nullptr;
  if (CSceneObject* named = m_level->FindNamedObject(wanted)) return named;
  for (const CLevel::ObjectEntry& entry : m_level->GetObjects()) {
    if (crt::stricmp(entry.object->GetName().c_str(), name) == 0) return entry.object;
  }
  return nullptr;
}

// Finds the hit nearest to the start of the line. The caller's hit is written only when something
// is struck, so it keeps its old content when the result is false.
bool qorScene::IntersectLine(HitInfo& hit, const Vec3& from, const Vec3& to) {
  if (!m_level) return false;
  float best = 1e20f;
  bool found = false;
  auto consider = [&](CSceneObject* object) {
    HitInfo candidate;
    if (!object->IntersectLine(candidate, from, to)) return;
    float distance = (candidate.point - from).Length();
    // With hits at distances 12, 7 and 9 the one at 7 remains. On a tie the earlier candidate
    // stays, so terrain, which is tested first, wins over an object at the same distance.
    if (distance >= best) return;
    best = distance;
    hit = candidate;
    found = true;
  };
  if (m_level->GetTerrain()) consider(m_level->GetTerrain());
  for (const CLevel::ObjectEntry& entry : m_level->GetObjects()) {
    // Objects whose AsTemplateObject gives null are skipped, so a line passes through them.
    if (entry.object->AsTemplateObject()) consider(entry.object);
  }
  return found;
}
