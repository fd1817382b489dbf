#pragma once
// An emitter of fifteen pieces of litter, ten sheets of paper and five leaves, that tumble over
// the ground ahead of the camera. Each kind has one material and one decal that all its pieces
// share. Scripts make emitters with SpawnPapers; the console word "tpu" freezes and hides them.
#include <memory>
#include <vector>

#include "core/CSceneObject.h"
#include "effects/CFlyingPaper.h"
#include "render/CDecalShadow.h"

class CFlyingPapers : public CSceneObject {
 public:
  static constexpr int kPapers = 10, kLeaves = 5;

  CFlyingPapers();
  ~CFlyingPapers() override;

  // Both decals.
  bool ReleaseDeviceObjects() override;
  bool CreateDeviceObjects(IDirect3DDevice8* device, qorScene* scene) override;
  // The materials, decals and pieces of both kinds, every piece reset.
  bool InitialUpdate(qorScene* scene, CLevel* level) override;
  // Puts at most one piece in play, then moves them all.
  bool Update(qorScene* scene) override;
  // 1 when the pieces were drawn; 0 while frozen.
  int32_t Render(IDirect3DDevice8* device, qorScene* scene) override;
  bool OnCommand(qorScene* scene, int32_t id, void* data) override;

  bool IsUpdating() const { return m_updating; }
  const std::vector<std::unique_ptr<CFlyingPaper>>& GetPieces() const { return m_pieces; }
  CDecalShadow* GetPaperDecal() const { return m_paperDecal.get(); }
  CDecalShadow* GetLeafDecal() const { return m_leafDecal.get(); }

 private:
  std::unique_ptr<CDecalShadow> MakeKind(qorScene* scene, CLevel* level, const char* texture,
                                         DecalFootprint& footprint, int count);

  DecalFootprint m_paperFootprint;
  DecalFootprint m_leafFootprint;
  // The decals outlive the pieces that point at them.
  std::unique_ptr<CDecalShadow> m_paperDecal;
  std::unique_ptr<CDecalShadow> m_leafDecal;
  std::vector<std::unique_ptr<CFlyingPaper>> m_pieces;
  bool m_updating = true;
};

// A new emitter in the current level, as its own; false without a current level. Each call adds
// another.
bool CreateFlyingPapers(qorScene* scene);
