/*
 * Gathers the convex primitives of the level's model objects into one binary tree of boxes and
 * answers sphere queries from it. Build loads the primitives in world space into one list;
 * BuildTree moves them out into leaves and joins nodes pairwise until one root is left. Queries go
 * down from the root and skip a subtree whose box misses the query. The pointers they hand out
 * point into the leaves and last only as long as the tree.
 */
#include "physics/CTreeCollider.h"

#include "core/CConsole.h"
#include "core/CLevel.h"
#include "core/CTemplateObject.h"
#include "core/Matrix4.h"
#include "core/qorScene.h"
#include "physics/CollisionFile.h"
#include "render/CPMTemplate.h"

namespace {

// Inner nodes look this much farther away, so that leaves pair first.
constexpr float kInnerNodeDistanceFactor = 1000.0f;

using WorkList = std::vector<std::unique_ptr<ColliderNode>>;

Vec3 centreOf(const CBoundingBox& box) { return (box.min + box.max) * 0.5f; }

std::unique_ptr<ColliderNode> leaf(ConvexPrimitive& primitive) {
  auto node = std::make_unique<ColliderNode>();
  node->box = primitive.box;
  node->centre = centreOf(node->box);
  node->primitive = std::make_unique<ConvexPrimitive>(std::move(primitive));
  return node;
}

std::unique_ptr<ColliderNode> Join(std::unique_ptr<ColliderNode> a, std::unique_ptr<ColliderNode> b) {
  auto node = std::make_unique<ColliderNode>();
  node->box = b->box;
  node->box.Expand(a->box);
  node->centre = centreOf(node->box);
  // Closed until the next Reopen, so a new parent waits while the nodes of this round still pair
  // up.
  node->open = false;
  node->left = std::move(a);
  node->right = std::move(b);
  return node;
}

size_t firstOpen(const WorkList& work) {
  for (size_t i = 0; i < work.size(); ++i) {
    if (work[i]->open) return i;
  }
  return work.size();
}

void Reopen(WorkList& work) {
  for (auto& node : work) node->open = true;
}

// The first of equal distances wins; work.size() when no node is open.
size_t nearestOpen(const WorkList& work, const ColliderNode& to) {
  size_t nearest = work.size();
  float best = 0.0f;
  for (size_t i = 0; i < work.size(); ++i) {
    const ColliderNode& node = *work[i];
    if (!node.open) continue;
    Vec3 apart = node.centre - to.centre;
    // The factor scales a squared distance, so it weighs like about 32 times the distance: a leaf
    // 30 away scores 900 and beats an inner node 1 away, which scores 1000.
    float distance = Vec3Dot(apart, apart) * (node.primitive ? 1.0f : kInnerNodeDistanceFactor);
    if (nearest == work.size() || distance < best) {
      nearest = i;
      best = distance;
    }
  }
  return nearest;
}

std::unique_ptr<ColliderNode> Take(WorkList& work, size_t index) {
  std::unique_ptr<ColliderNode> node = std::move(work[index]);
  work.erase(work.begin() + static_cast<std::ptrdiff_t>(index));
  return node;
}

void CollectNode(const ColliderNode* node, const CBoundingBox& query, std::vector<const ConvexPrimitive*>& found) {
  if (!node || !node->box.Overlaps(query.min, query.max)) return;
  CollectNode(node->left.get(), query, found);
  CollectNode(node->right.get(), query, found);
  if (node->primitive) found.push_back(node->primitive.get());
}

}  // namespace

bool CTreeCollider::Build(qorScene* scene, CLevel* level) {
  std::vector<ConvexPrimitive> primitives;
  for (size_t i = 0; i < level->GetObjectCount(); ++i) {
    CTemplateObject* object = level->GetObjectAt(i)->AsTemplateObject();
    if (!object || !object->GetTemplate()) continue;
    // The result is dropped: a model without a readable collision file just adds nothing.
    LoadPrimitives(object->GetTemplate()->GetName() + ".col", primitives, object->GetWorldMatrix());
  }
  auto count = static_cast<int>(primitives.size());
  m_root = BuildTree(primitives);
  LogMessage(scene ? scene->GetConsole() : nullptr, "CTreeCollider: %d convex primitives", count);
  return true;
}

bool CTreeCollider::LoadPrimitives(const std::string& path, std::vector<ConvexPrimitive>& primitives,
                                   const Matrix4& world) {
  // Primitives before this index came from earlier objects and are already in world space; moving
  // them again would misplace them.
  size_t first = primitives.size();
  if (ReadCollisionFile(path, primitives) != CollisionFileRead::kRead) return false;
  for (size_t i = first; i < primitives.size(); ++i) {
    ConvexPrimitive& primitive = primitives[i];
    for (CollisionPlane& plane : primitive.planes) plane = plane.Transformed(world);
    CBoundingBox local = primitive.box;
    primitive.box.Transform(local, world);
  }
  return true;
}

std::unique_ptr<ColliderNode> CTreeCollider::BuildTree(std::vector<ConvexPrimitive>& primitives) {
  WorkList work;
  work.reserve(primitives.size());
  for (ConvexPrimitive& primitive : primitives) work.push_back(leaf(primitive));
  if (work.empty()) return nullptr;
  // With leaves A, B, C and B nearest to A: A and B join into a closed P, C finds nothing open,
  // all reopen, then P and C join into the root.
  while (true) {
    size_t first = firstOpen(work);
    if (first == work.size()) {
      Reopen(work);
      first = 0;
    }
    std::unique_ptr<ColliderNode> a = Take(work, first);
    if (work.empty()) return a;
    size_t nearest = nearestOpen(work, *a);
    // The node taken is still open and goes back in, so the next pass has at least two open nodes
    // and joins a pair.
    if (nearest == work.size()) {
      Reopen(work);
      work.push_back(std::move(a));
      continue;
    }
    std::unique_ptr<ColliderNode> b = Take(work, nearest);
    work.push_back(Join(std::move(a), std::move(b)));
  }
}

void CTreeCollider::Collect(const Vec3& centre, float radius, std::vector<const ConvexPrimitive*>& found) const {
  CBoundingBox query;
  // A cube around the sphere, so its corners reach farther than the radius: radius 1 at the origin
  // also finds a box starting at (0.9, 0.9, 0.9), about 1.56 away.
  query.Set(centre - Vec3(radius, radius, radius), centre + Vec3(radius, radius, radius));
  CollectNode(m_root.get(), query, found);
}

void CTreeCollider::CollideSphere(const Vec3& position, const Vec3&, float radius, std::vector<SphereContact>&) {
  std::vector<const ConvexPrimitive*> found;
  Collect(position, radius, found);
}
