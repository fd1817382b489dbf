// Collision files (".col"): the records as a rigid body reads them, then a step of the body on
// the mass it got, and as the tree collider reads them into the world, then its tree built and
// queried around every primitive.
#include <vector>

#include "FuzzSupport.h"
#include "core/CLevel.h"
#include "core/CTemplateObject.h"
#include "core/qorScene.h"
#include "physics/CRigidBody.h"
#include "physics/CTreeCollider.h"
#include "render/CPMTemplate.h"

namespace {

// The level, made in the scratch folder, with one model object named after the file.
CLevel& Level() {
  static qorScene& scene = *new qorScene();
  static CLevel& level = [] () -> CLevel& {
    auto* made = new CLevel(&scene, "", "fuzz");
    auto* object = new CTemplateObject;
    object->SetTemplate(new CPMTemplate("model"));
    Matrix4 turned;
    turned.RotationY(0.4f);
    object->SetLocalMatrix(turned);
    made->QueueObject(object, false);
    made->ProcessPendingObjects(&scene);
    return *made;
  }();
  return level;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path = fuzz::WriteScratchFile("model.col", data, size);
  CLevel& level = Level();
  {
    CRigidBody body(&level, path, Matrix4(), 1);
    dWorldStep(level.GetWorld(), 0.02);
    body.SyncFromDynamics();
  }
  CTreeCollider tree;
  tree.Build(qorScene::GetInstance(), &level);
  std::vector<ConvexPrimitive> primitives;
  CTreeCollider::LoadPrimitives(path, primitives, Matrix4());
  std::vector<const ConvexPrimitive*> found;
  for (const ConvexPrimitive& primitive : primitives) {
    tree.Collect(primitive.box.min, 10, found);
    found.clear();
  }
  return 0;
}
