#pragma once
// Loose triangles, the broken glass of cars, that fall under a strong gravity, drift with their
// own velocity and go when their life runs out, drawn with the scene's depth-sorted triangles.
// The glass finds the object by the level name "MovableTris", which a script gives it. Text
// commands are ignored.
#include <cstdint>
#include <list>

#include "core/CSceneObject.h"
#include "core/TransparentQueue.h"
#include "core/Vec3.h"

struct MovableTriangle {
  TransparentVertex corners[3];  // world space
  float life = 0.0f;             // seconds left
  int32_t material = -1;         // the level material it is drawn with
  Vec3 velocity;
};

class CMovableTris : public CSceneObject {
 public:
  static constexpr float kGravity = 500.0f;

  bool ReleaseDeviceObjects() override { return true; }
  bool CreateDeviceObjects(IDirect3DDevice8*, qorScene*) override { return true; }
  // Every triangle falls; the first whose life is over goes, at most one an update.
  bool Update(qorScene* scene) override;
  // Files the triangles with the sorted ones. 0.
  int32_t Render(IDirect3DDevice8* device, qorScene* scene) override;

  // A copy goes at the end.
  void AddTriangle(const MovableTriangle& triangle);
  const std::list<MovableTriangle>& GetTriangles() const { return m_triangles; }
  size_t GetCount() const { return m_count; }

 private:
  std::list<MovableTriangle> m_triangles;
  size_t m_count = 0;
};
