// Object matrices, hierarchies and collision queries.
#include <cmath>
#include <vector>

#include "core/CLevel.h"
#include "core/CTemplateObject.h"
#include "core/HitInfo.h"
#include "core/Matrix4.h"
#include "core/SphereContact.h"
#include "core/qorScene.h"
#include "render/CPMTemplate.h"
#include "render/CParticleSource.h"
#include "script/EngineCall.h"
#include "script/EngineFunctions.h"
#include "script/ObjectTransform.h"

namespace {

// The object's matrix, for a call that has a scene and an object with one.
bool callTransform(EngineCall& call, Matrix4& matrix) {
  // The scene is tested first, so without one the argument is not even looked up. On false the
  // matrix keeps what it held, and callers must return without writing it back.
  return qorScene::GetInstance() && GetObjectTransform(call.Object(1), matrix);
}

// Null covers three cases alike: no scene, no object at that position, or an object of another
// kind. SetParent uses the position to read its second argument.
CTemplateObject* templateObject(EngineCall& call, int position = 1) {
  CSceneObject* object = qorScene::GetInstance() ? call.Object(position) : nullptr;
  return object ? object->AsTemplateObject() : nullptr;
}

// A template object that has its model.
CTemplateObject* Model(EngineCall& call) {
  // Callers such as GetRadius use GetTemplate() unchecked on the strength of this test.
  CTemplateObject* object = templateObject(call);
  return object && object->GetTemplate() ? object : nullptr;
}

// --- Placement.

void SetPosition(EngineCall& call) {
  Matrix4 matrix;
  if (!callTransform(call, matrix)) return;
  // Takes arguments 2 to 4. Only the translation is replaced in the matrix just read, so turn and
  // scale go back as they were.
  matrix.SetTranslation(call.Vector(2));
  SetObjectTransform(call.Object(1), matrix);
}

void GetPosition(EngineCall& call) {
  Matrix4 matrix;
  if (callTransform(call, matrix)) call.PushVector(matrix.GetTranslation());
}

void SetScale(EngineCall& call) {
  Matrix4 matrix;
  if (!callTransform(call, matrix)) return;
  matrix.SetScale(call.Vector(2));
  SetObjectTransform(call.Object(1), matrix);
}

void GetScale(EngineCall& call) {
  Matrix4 matrix;
  if (callTransform(call, matrix)) call.PushVector(matrix.GetScale());
}

// The relative forms turn about Y, X, Z and apply the turn in the object's frame, the world's,
// or both; the absolute form keeps scale and position and turns about Y, Z, X.
void SetEulerRotation(EngineCall& call) {
  Matrix4 current;
  if (!callTransform(call, current)) return;
  auto rx = static_cast<float>(call.Number(2)), ry = static_cast<float>(call.Number(3)),
       rz = static_cast<float>(call.Number(4));
  // Any number above zero sets a flag. With both left out they default to 0, which selects the
  // absolute form.
  bool local = call.Number(5) > 0, world = call.Number(6) > 0;
  Matrix4 rotation;
  if (local || world) {
    rotation.RotateY(ry);
    rotation.RotateX(rx);
    rotation.RotateZ(rz);
    if (local) rotation = rotation * current;
    if (world) rotation = current * rotation;
  } else {
    // Only scale and position are taken from the current matrix; its old turn is dropped.
    // Repeating the call with the same angles therefore gives the same result, while the relative
    // forms turn further each time.
    Vec3 scale = current.GetScale();
    rotation.ScaleRow0(scale.x);
    rotation.ScaleRow1(scale.y);
    rotation.ScaleRow2(scale.z);
    rotation.RotateY(ry);
    rotation.RotateZ(rz);
    rotation.RotateX(rx);
    // Set last, so the position is exactly the current one whatever the scaling and turns did to
    // the matrix.
    rotation.SetTranslation(current.GetTranslation());
  }
  SetObjectTransform(call.Object(1), rotation);
}

// The first object gets the product of both matrices, so its own transform stays part of the
// result. If either object has no matrix, nothing is written.
void CopyTransform(EngineCall& call) {
  Matrix4 target, source;
  if (!callTransform(call, target) || !GetObjectTransform(call.Object(2), source)) return;
  SetObjectTransform(call.Object(1), target * source);
}

void TransPt(EngineCall& call) {
  if (CTemplateObject* object = Model(call)) call.PushVector(call.Vector(2).TransformCoord(object->GetDrawMatrix()));
}

void TransDir(EngineCall& call) {
  CTemplateObject* object = Model(call);
  if (!object) return;
  Matrix4 turn = object->GetDrawMatrix();
  // A direction has no place, so the translation is cleared in this copy. With a draw matrix that
  // only moves by (10, 0, 0), the input (0, 0, 1) stays (0, 0, 1) here, while TransPt makes it
  // (10, 0, 1).
  turn.SetTranslation(Vec3());
  call.PushVector(call.Vector(2).TransformCoord(turn));
}

// Six numbers for any call: zeros without a model.
void GetBox(EngineCall& call) {
  // The object is looked up directly instead of through Model, whose callers return early without
  // pushing: this function has to reach its two pushes on every path.
  CSceneObject* object = call.Object(1);
  CTemplateObject* model = object ? object->AsTemplateObject() : nullptr;
  Vec3 min, max;
  // As drawn: with the object's uniform scale.
  if (model) model->GetTemplateBox(model->Scaled(model->GetDrawMatrix()), min, max);
  call.PushVector(min);
  call.PushVector(max);
}

void GetRadius(EngineCall& call) {
  CTemplateObject* object = Model(call);
  if (!object) return;
  Vec3 scale = object->Scaled(object->GetWorldMatrix()).GetScale();
  // The largest axis scale is used, so that no axis stretches the model past the radius: a
  // template radius of 2 with scale (1, 3, 2) gives 6.
  call.PushNumber(object->GetTemplate()->GetRadius() * std::fmax(scale.x, std::fmax(scale.y, scale.z)));
}

// --- Hierarchy.

// A parent that is the object itself or one of its descendants is refused.
void SetParent(EngineCall& call) {
  // Not templateObject, because a particle source can be given a parent too. The parent itself has
  // to be a template object; any other second argument reaches SetParent as null.
  CSceneObject* object = qorScene::GetInstance() ? call.Object(1) : nullptr;
  if (!object) return;
  CTemplateObject* parent = templateObject(call, 2);
  if (CTemplateObject* model = object->AsTemplateObject()) {
    model->SetParent(parent);
  } else if (CParticleSource* source = object->AsParticleSource()) {
    source->SetParent(parent);
  }
}

void GetParent(EngineCall& call) {
  if (CTemplateObject* object = templateObject(call)) call.PushObject(object->GetParent());
}

void LinkWithBone(EngineCall& call) {
  if (CTemplateObject* object = templateObject(call)) object->LinkWithBone(call.Text(2));
}

void Unlink(EngineCall& call) {
  if (CTemplateObject* object = templateObject(call)) object->Unlink();
}

void RecalcTransform(EngineCall& call) {
  CTemplateObject* object = templateObject(call);
  if (!object) return;
  // The mark must come before the update, which then brings the world matrix up to date within
  // this call.
  object->SetHierarchyDirty();
  object->UpdateWorldMatrix();
}

// --- Queries.

void IntersectLine(EngineCall& call) {
  if (!qorScene::GetInstance()) return;
  Vec3 from = call.Vector(2), to = call.Vector(5);
  HitInfo hit;
  // An argument that is no object falls through to the miss below, so a script gets seven numbers
  // either way once there is a scene.
  if (call.Object(1) && call.Object(1)->IntersectLine(hit, from, to)) {
    call.PushVector(hit.point);
    call.PushVector(hit.normal);
    call.PushNumber(hit.index[1]);
    return;
  }
  // A miss gives the end of the line, an upward normal, and -1 in the place of the hit's index.
  call.PushVector(to);
  call.PushVector(Vec3(0, 1, 0));
  call.PushNumber(-1);
}

// Without a level nothing is in the way: the sphere stays at the start.
void MoveBody(EngineCall& call) {
  qorScene* scene = qorScene::GetInstance();
  if (!scene) return;
  auto radius = static_cast<float>(call.Number(1));
  Vec3 from = call.Vector(2), to = call.Vector(5);
  auto slide = static_cast<float>(call.Number(8));
  std::vector<SphereContact> contacts;
  if (scene->GetLevel()) scene->GetLevel()->QueryStaticObjects(from, to, radius, contacts);
  Vec3 back = (from - to).Normalized();
  // Starts from the old position, not the wanted one; the contacts found on the way to the target
  // only add pushes to it.
  Vec3 moved = from;
  bool ground = false, blocked = false;
  for (const SphereContact& contact : contacts) {
    // Pushes add up over all contacts. With the default slide of 0.125, a contact 0.4 deep with
    // normal (0, 1, 0) raises the sphere by 0.05.
    moved += contact.normal * (contact.depth * slide);
    // For a unit normal this means less than 60 degrees from straight up, so floors and moderate
    // slopes count as ground but walls and ceilings do not.
    if (contact.normal.y > 0.5f) ground = true;
    if (std::fabs(contact.normal.y) < 0.2f && Vec3Dot(back, contact.normal) < 0.5f) blocked = true;
  }
  call.PushVector(moved);
  call.PushFlag(!contacts.empty());
  call.PushFlag(ground);
  call.PushFlag(blocked);
}

// Each list has to cover the positions its function reads, a vector taking three: MoveBody reads a
// radius, vectors at 2 and 5, and the slide at 8, hence eight entries.
constexpr EngineFunction kFunctions[] = {
    {"SetPosition", SetPosition, {kObj, Opt(0), Opt(0), Opt(0)}},
    {"GetPosition", GetPosition, {kObj}},
    {"SetScale", SetScale, {kObj, Opt(0), Opt(0), Opt(0)}},
    {"GetScale", GetScale, {kObj}},
    {"SetEulerRotation", SetEulerRotation, {kObj, Opt(0), Opt(0), Opt(0), Opt(0), Opt(0)}},
    // Does nothing, whatever it is given.
    {"GetEulerRotation", nullptr, {kRest}},
    {"CopyTransform", CopyTransform, {kObj, kObj}},
    {"TransPt", TransPt, {kObj, Opt(0), Opt(0), Opt(0)}},
    {"TransDir", TransDir, {kObj, Opt(0), Opt(0), Opt(0)}},
    {"GetBox", GetBox, {kObj}},
    {"GetRadius", GetRadius, {kObj}},
    {"SetParent", SetParent, {kObj, kObj}},
    {"GetParent", GetParent, {kObj}},
    {"LinkWithBone", LinkWithBone, {kObj, OptText("")}},
    {"Unlink", Unlink, {kObj}},
    {"RecalcTransform", RecalcTransform, {kObj}},
    {"IntersectLine", IntersectLine, {kObj, Opt(0), Opt(0), Opt(0), Opt(0), Opt(0), Opt(0)}},
    {"MoveBody", MoveBody, {Opt(0), Opt(0), Opt(0), Opt(0), Opt(0), Opt(0), Opt(0), Opt(0.125)}},
};

// The functions above are not called by name in this namespace; they are reached through the table
// handed over here.
const EngineFunctionFamily kFamily(kFunctions);

}  // namespace
