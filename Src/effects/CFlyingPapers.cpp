/*
 * Builds a fixed pool of pieces once and keeps recycling them: a piece that has gone idle is
 * placed again ahead of the camera instead of a new one being made. InitialUpdate has to run
 * before Update, which uses both decals without checking them, while the device methods accept
 * missing decals. One flag, flipped by the console word, stops both movement and drawing.
 */
#include "effects/CFlyingPapers.h"

#include "core/CLevel.h"
#include "core/qorScene.h"
#include "effects/DirectionAhead.h"
#include "effects/ToggleWord.h"
#include "render/CMaterial.h"
#include "script/PlaceInLevel.h"

namespace {

constexpr float kPlacingDistance = 1500.0f;

}  // namespace

CFlyingPapers::CFlyingPapers() {
  // Set here so that the sizes are ready when InitialUpdate passes them to the decals.
  m_paperFootprint.width = 50;
  m_paperFootprint.depth = 50;
  m_leafFootprint.width = 100;
  m_leafFootprint.depth = 50;
}

// The pieces hold plain pointers to the decals, so they go first, whatever order the members are
// declared in.
CFlyingPapers::~CFlyingPapers() { m_pieces.clear(); }

bool CFlyingPapers::ReleaseDeviceObjects() {
  if (m_paperDecal) m_paperDecal->ReleaseDeviceObjects();
  if (m_leafDecal) m_leafDecal->ReleaseDeviceObjects();
  return true;
}

bool CFlyingPapers::CreateDeviceObjects(IDirect3DDevice8* device, qorScene* scene) {
  if (m_paperDecal) m_paperDecal->CreateDeviceObjects(device, scene);
  if (m_leafDecal) m_leafDecal->CreateDeviceObjects(device, scene);
  return true;
}

bool CFlyingPapers::InitialUpdate(qorScene* scene, CLevel* level) {
  m_paperDecal = MakeKind(scene, level, "paper_fly", m_paperFootprint, kPapers);
  m_leafDecal = MakeKind(scene, level, "leaf_fly", m_leafFootprint, kLeaves);
  return true;
}

std::unique_ptr<CDecalShadow> CFlyingPapers::MakeKind(qorScene* scene, CLevel* level, const char* texture,
                                                      DecalFootprint& footprint, int count) {
  // The texture must be loaded before FindTexture looks it up by the same name below.
  scene->LoadTexture(".\\Textures\\Sprite\\", texture, -1);
  auto* material = new CMaterial;
  // The texture is given as well as named, so the material shows it at once, whenever it is made.
  material->SetTexture(CMaterial::kBaseSlot, texture, scene->FindTexture(texture));
  // A second emitter finds the level holding the material already.
  if (!scene->InsertMaterial(material, level, texture)) delete material;
  auto decal = std::make_unique<CDecalShadow>(footprint, texture);
  decal->SetCullSmall(false);
  decal->InitialUpdate(scene, level);
  for (int i = 0; i < count; ++i) {
    // The plain pointer stays valid after the return, since moving the unique_ptr into its member
    // does not move the decal itself.
    auto piece = std::make_unique<CFlyingPaper>(decal.get());
    piece->InitialUpdate(scene, level);
    piece->Reset();
    m_pieces.push_back(std::move(piece));
  }
  return decal;
}

bool CFlyingPapers::Update(qorScene* scene) {
  if (!m_updating) return true;
  m_paperDecal->Update(scene);
  m_leafDecal->Update(scene);
  const Matrix4& camera = scene->GetMatrix(qorScene::kMatrixCamera);
  Vec3 eye = camera.GetTranslation();
  Vec3 forward = HorizontalForward(camera);
  bool placed = false;
  for (const auto& piece : m_pieces) {
    Vec3 direction;
    // The direction is drawn only for an idle piece while none has been placed in this update. If
    // the draw fails, the next idle piece tries in the same update. With one placement at most,
    // filling all fifteen takes at least fifteen updates.
    if (!placed && !piece->IsActive() && DrawDirectionAhead(forward, 20001, 14000, direction)) {
      // With a direction of unit length the point is 1500 from the eye, well inside the 2500 at
      // which a piece starts to count as far away.
      piece->Place(eye + direction * kPlacingDistance);
      placed = true;
    }
    // A piece placed just above is put on the ground by this same call; for an idle piece the call
    // does nothing.
    piece->Move(scene, eye);
  }
  return true;
}

int32_t CFlyingPapers::Render(IDirect3DDevice8* device, qorScene* scene) {
  if (!m_updating) return 0;
  for (const auto& piece : m_pieces) piece->Render(device, scene);
  return 1;
}

bool CFlyingPapers::OnCommand(qorScene* scene, int32_t id, void* data) {
  RunToggleWord(scene, id, data, {"tpu", "Papers update OFF", "Papers update ON", "tpu - toggle paper update"}, m_updating);
  // The answer is false whether or not the word was this object's own.
  return false;
}

bool CreateFlyingPapers(qorScene* scene) {
  // Checked before anything is allocated, so a failed call leaves nothing behind.
  CLevel* level = scene->GetLevel();
  if (!level) return false;
  auto* papers = new CFlyingPapers;
  // Joining the current level after its device pass, they make their device data there.
  PlaceInLevel(scene, level, papers);
  return true;
}
