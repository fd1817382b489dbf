#include "core/CTeleport.h"

#include "core/CommandRecord.h"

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
  Vec3 forward = Vec3(0.0f, 1.0f, 0.0f).TransformMatrix3(rotation);
  forward.y = 0.0f;
  forward.Normalize();
  return forward;
}

bool CTeleport::Arrive(qorScene* scene, CSceneObject* arriving) {
  Vec3 target = m_position + 60.0f * GetForward();
  CommandRecord place{kRecordPlaceAt, target};
  arriving->OnCommand(scene, kCommandRecord, &place);
  // A game whose player is a character also turns it toward the point 70 units ahead.
  return true;
}
