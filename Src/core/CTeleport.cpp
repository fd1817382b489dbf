/*
 * Puts an arriving object in front of the gate and turns the player away from it. The direction
 * comes from a matrix rebuilt only after SetTransform has changed the placement.
 */
#include "core/CTeleport.h"

#include "core/CGameplay.h"
#include "core/CommandRecord.h"
#include "core/qorScene.h"

CTeleport::CTeleport() { SetKind(kKindTeleport); }

void CTeleport::SetTransform(const Vec3& position, const Vec3& scale, const Quaternion& rotation) {
  m_position = position;
  m_scale = scale;
  m_rotation = rotation;
  m_matrixDirty = true;
}

Vec3 CTeleport::GetForward() {
  if (m_matrixDirty) {
    m_matrix.Placement(m_position, m_scale, m_rotation);
    m_matrixDirty = false;
  }
  Matrix3 rotation;
  rotation.FromMatrix4(m_matrix);
  // The gate faces along its model's y axis; flattening and normalizing remove tilt and scale.
  Vec3 forward = Vec3(0.0f, 1.0f, 0.0f).TransformMatrix3(rotation);
  forward.y = 0.0f;
  forward.Normalize();
  return forward;
}

bool CTeleport::Arrive(qorScene* scene, CSceneObject* arriving) {
  const Vec3 forward = GetForward();
  CommandRecord place{kRecordPlaceAt, m_position + 60.0f * forward};
  arriving->OnCommand(scene, kCommandRecord, &place);
  // The player walks out facing away from the gate.
  CGameplay* game = scene->GetGame();
  // The target lies 10 units beyond the player's new place.
  if (game && game->GetPlayer() == arriving) arriving->FaceTowards(m_position + 70.0f * forward, true);
  return true;
}
