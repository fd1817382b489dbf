#pragma once
// The convex primitives of the level's model objects, read from their collision files into world
// space and kept in a bottom-up tree of boxes for sphere queries. A script makes it once the
// level's models stand where they will stay: objects added later are not in the tree.
#include <memory>
#include <string>
#include <vector>

#include "core/CSceneObject.h"
#include "physics/ConvexPrimitive.h"

struct Matrix4;

// Leaves own their primitive, inner nodes their two children.
struct ColliderNode {
  std::unique_ptr<ColliderNode> left;
  std::unique_ptr<ColliderNode> right;
  CBoundingBox box;
  Vec3 centre;
  std::unique_ptr<ConvexPrimitive> primitive;
  bool open = true;  // while building
};

class CTreeCollider : public CSceneObject {
 public:
  bool ReleaseDeviceObjects() override { return true; }
  bool CreateDeviceObjects(IDirect3DDevice8*, qorScene*) override { return true; }
  bool InitialUpdate(qorScene* scene, CLevel* level) override { return Build(scene, level); }
  bool Update(qorScene*) override { return true; }
  int32_t Render(IDirect3DDevice8*, qorScene*) override { return 1; }
  // Finds the primitives near the sphere and lets them go: no contact comes from the tree.
  void CollideSphere(const Vec3& position, const Vec3& motion, float radius,
                     std::vector<SphereContact>& contacts) override;

  // Reads the collision file of every model object of the level and builds the tree; logs the
  // number of primitives read.
  bool Build(qorScene* scene, CLevel* level);
  // Appends the file's primitives moved to world space; false when the file gave none to read.
  static bool LoadPrimitives(const std::string& path, std::vector<ConvexPrimitive>& primitives, const Matrix4& world);
  // Pairs nearest centres bottom-up, leaves before inner nodes; null for no primitives.
  static std::unique_ptr<ColliderNode> BuildTree(std::vector<ConvexPrimitive>& primitives);
  // The primitives whose boxes meet the sphere's box, touching included.
  void Collect(const Vec3& centre, float radius, std::vector<const ConvexPrimitive*>& found) const;
  const ColliderNode* GetRoot() const { return m_root.get(); }

 private:
  std::unique_ptr<ColliderNode> m_root;
};
