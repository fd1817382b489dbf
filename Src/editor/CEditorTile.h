#pragma once
// A model tile of the grid map editor: a palette entry, the cursor or a tile placed on the map.
// The cursor is drawn in wireframe while the cells under it are taken.
#include "core/CTemplateObject.h"

class CEditorTile : public CTemplateObject {
 public:
  // Tiles are modelled at a tenth of the size they take on the grid.
  static constexpr float kScale = 10.0f;

  CEditorTile() { SetUniformScale(kScale); }

  int32_t Render(IDirect3DDevice8* device, qorScene* scene) override;

  // The pose of a palette entry, which the level never shows: not blocked, animation and frame
  // 0, neither drawn nor updated, no clip distance, at the origin unturned.
  void ResetObjectPose();
  // The template's box as the tile stands, scaled and placed, sorted so that min <= max.
  bool GetWorldBox(Vec3& min, Vec3& max);

  bool blocked = false;
};
