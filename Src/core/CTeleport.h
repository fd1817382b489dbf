#pragma once
// A gate between levels: the player leaving through one teleport arrives at the teleport of
// the target level whose own number is this one's destination number.
#include <cstdint>

#include "core/CSceneObject.h"
#include "core/Matrix4.h"
#include "core/Quaternion.h"
#include "core/Vec3.h"

struct TeleportParams {
  char levelName[74];
  uint8_t ownNumber;
  uint8_t targetNumber;
};

class CTeleport : public CSceneObject {
 public:
  CTeleport();

  bool ReleaseDeviceObjects() override { return true; }
  bool CreateDeviceObjects(IDirect3DDevice8*, qorScene*) override { return true; }
  bool Update(qorScene*) override { return true; }
  int32_t Render(IDirect3DDevice8*, qorScene*) override { return 0; }

  // Places the arriving object 60 units in front of the teleport; the game's player, when a
  // character, then turns toward the point 70 units in front.
  bool Arrive(qorScene* scene, CSceneObject* arriving);

  void SetTransform(const Vec3& position, const Vec3& scale, const Quaternion& rotation);
  TeleportParams& GetParams() { return m_params; }
  const TeleportParams& GetParams() const { return m_params; }

 private:
  Vec3 GetForward();

  Vec3 m_position;
  Vec3 m_scale{1.0f, 1.0f, 1.0f};
  Quaternion m_rotation;
  Matrix4 m_matrix;
  bool m_matrixDirty = true;
  TeleportParams m_params{};
};
