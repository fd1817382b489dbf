// Creating, finding, naming, flagging and describing scene objects.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "core/CConsole.h"
#include "core/CGameplay.h"
#include "core/CLevel.h"
#include "core/CTemplateObject.h"
#include "core/Matrix4.h"
#include "core/Quaternion.h"
#include "core/qorScene.h"
#include "render/CParticleSource.h"
#include "render/CShadowCoverage.h"
#include "script/EngineCall.h"
#include "script/EngineFunctions.h"
#include "script/PlaceInLevel.h"
#include "script/ScriptBounds.h"

namespace {

// Lets scripts create, find, flag and remove scene objects and keep named values on them. The
// creators need a current level and log a refusal without one; they ask the script bounds, build
// and set up the object, and only then add it to the level and push it. The other object calls
// take their target from argument 1. Names and properties share one byte bound, kKeptText, which
// is asked before a value is stored and also before one is read, because reading a missing entry
// creates it.
constexpr double kLargestFloat = std::numeric_limits<float>::max();

// --- Creation.

// Angles about X, then Y, then Z, as creators take them.
Matrix4 creationRotation(const EngineCall& call, int first) {
  // Both creators pass 5, so the X, Y and Z angles come from arguments 5, 6 and 7. The order is
  // the reverse of AddBoneTrans, so the same three angles can give a different pose there.
  Matrix4 rotation;
  rotation.RotateX(static_cast<float>(call.Number(first)));
  rotation.RotateY(static_cast<float>(call.Number(first + 1)));
  rotation.RotateZ(static_cast<float>(call.Number(first + 2)));
  return rotation;
}

// The current level; without one the refusal is logged and the call answers 0.
CLevel* levelOrRefusal(EngineCall& call, qorScene* scene, const char* refusal) {
  if (CLevel* level = scene->GetLevel()) return level;
  LogMessage(scene->GetConsole(), "%s", refusal);
  // The answer is pushed here, so a caller that gets null must return without pushing another.
  call.PushNumber(0);
  return nullptr;
}

void InsertObject(EngineCall& call) {
  qorScene* scene = qorScene::GetInstance();
  if (!scene) return;
  CLevel* level = levelOrRefusal(call, scene, "Can't insert object in NULL level");
  if (!level) return;
  // The bounds are asked before anything is loaded or allocated, so a refusal leaves nothing to
  // undo.
  if (!ScriptMayMake(scene, ScriptBound::kObjects) || !ScriptMayMake(scene, ScriptBound::kNameLength, call.TextLength(1)))
    return call.PushNumber(0);
  const char* model = call.Text(1);
  CPMTemplate* modelTemplate = scene->LoadTemplate(model, level, 0, true, true);
  // A model that does not load pushes nothing, whereas a missing level or a refused bound answers
  // 0.
  if (!modelTemplate) return;
  CSceneObject* created = scene->CreateObjectByModel(model);
  // A model without a class of its own becomes a plain template object.
  if (!created) created = new CTemplateObject;
  CTemplateObject* object = created->AsTemplateObject();
  if (!object) {
    // The object has not joined a level yet, so it still belongs to this function and must be
    // deleted here.
    delete created;
    return;
  }
  object->SetTemplate(modelTemplate);
  object->SetAnimation(0);
  object->SetFrame(0.0f);
  Quaternion rotation;
  rotation.FromMatrix4(creationRotation(call, 5));
  // Arguments 2 to 4 are the position and 8 to 10 the scale; the angles sit between them.
  object->SetTransform(call.Vector(2), call.Vector(8), rotation);
  PlaceInLevel(scene, level, object);
  call.PushObject(object);
}

// Queued for the level's next update, unlike models, which join at once.
void InsertParticleSource(EngineCall& call) {
  qorScene* scene = qorScene::GetInstance();
  if (!scene) return;
  CLevel* level = levelOrRefusal(call, scene, "Can't insert particle source in NULL level");
  if (!level) return;
  // A particle source counts against two bounds, the one for all objects and its own.
  if (!ScriptMayMake(scene, ScriptBound::kObjects) || !ScriptMayMake(scene, ScriptBound::kParticleSources) ||
      !ScriptMayMake(scene, ScriptBound::kNameLength, call.TextLength(1)))
    return call.PushNumber(0);
  auto* source = new CParticleSource;
  if (!source->Start(scene, call.Text(1))) {
    // A source that fails to start was never given to the level, so it is deleted here. The
    // message below takes the name as a %s argument, so percent signs in it print as they are.
    delete source;
    LogMessage(scene->GetConsole(), "Can't start %s", call.Text(1));
    call.PushNumber(0);
    return;
  }
  source->SetPlacement(call.Vector(2), call.Vector(8), creationRotation(call, 5));
  source->SetDelay(static_cast<float>(call.Number(11)));
  // An omitted emission time or life arrives as the largest float held in a double, which converts
  // back exactly, so in practice the source does not run out.
  source->SetEmissionTime(static_cast<float>(call.Number(12)));
  source->SetLife(static_cast<float>(call.Number(13)));
  // The source is fully placed and timed before this first update, and it joins the level's queue
  // only afterwards.
  source->InitialUpdate(scene, level);
  scene->AddObjectToLevel(source, level, true);
  call.PushObject(source);
}

// --- Finding.

void FindObject(EngineCall& call) {
  qorScene* scene = qorScene::GetInstance();
  // Pushes a result in either case: a null object when there is no scene or no match.
  call.PushObject(scene ? scene->FindObject(call.Text(1)) : nullptr);
}

CLevel* currentLevel() {
  qorScene* scene = qorScene::GetInstance();
  return scene ? scene->GetLevel() : nullptr;
}

void NumObjects(EngineCall& call) {
  CLevel* level = currentLevel();
  call.PushNumber(level ? static_cast<double>(level->GetObjectCount()) : 0.0);
}

void ObjectAtIdx(EngineCall& call) {
  CLevel* level = currentLevel();
  // The fraction is dropped towards zero, so 2.9 means 2 and -0.5 means 0.
  double index = std::trunc(call.Number(1));
  // The range is tested while the index is still a double, because converting a negative or too
  // large double to size_t is undefined. A NaN fails the comparisons and gives a null object.
  bool inside = level && index >= 0 && index < static_cast<double>(level->GetObjectCount());
  call.PushObject(inside ? level->GetObjectAt(static_cast<size_t>(index)) : nullptr);
}

void SameObjects(EngineCall& call) {
  // Two missing objects do not count as the same: the first must exist.
  bool same = qorScene::GetInstance() && call.Object(1) && call.Object(1) == call.Object(2);
  call.PushFlag(same);
}

void ClassID(EngineCall& call) {
  if (qorScene::GetInstance() && call.Object(1)) call.PushNumber(call.Object(1)->GetKind());
}

void GetDist(EngineCall& call) {
  CTemplateObject* a = call.Object(1) ? call.Object(1)->AsTemplateObject() : nullptr;
  CTemplateObject* b = call.Object(2) ? call.Object(2)->AsTemplateObject() : nullptr;
  if (!qorScene::GetInstance() || !a || !b) return;
  Vec3 d = a->GetWorldMatrix().GetTranslation() - b->GetWorldMatrix().GetTranslation();
  // Each difference is widened before it is multiplied, so the squares are not rounded to float or
  // pushed past its range.
  double squared = static_cast<double>(d.x) * d.x + static_cast<double>(d.y) * d.y + static_cast<double>(d.z) * d.z;
  // The square is the default answer and the root is taken only for a positive third argument: an
  // offset of 3, 4, 0 gives 25, or 5 with the flag.
  call.PushNumber(call.Number(3) > 0 ? std::sqrt(squared) : squared);
}

void GetGameplay(EngineCall& call) {
  qorScene* scene = qorScene::GetInstance();
  call.PushObject(scene ? scene->GetGame() : nullptr);
}

// --- Operations.

void Destroy(EngineCall& call) {
  CLevel* level = currentLevel();
  // A level can only come from an existing scene, so GetInstance needs no second test here.
  if (level && call.Object(1)) qorScene::GetInstance()->RemoveObjectFromLevel(call.Object(1), level, 0);
}

void Reset(EngineCall& call) {
  qorScene* scene = qorScene::GetInstance();
  if (scene && call.Object(1)) call.Object(1)->CreateDeviceObjects(scene->GetDevice(), scene);
}

void Cmd(EngineCall& call) {
  qorScene* scene = qorScene::GetInstance();
  // An omitted command can be null, and building a string from null is undefined.
  if (!scene || !call.Object(1) || !call.Text(2)) return;
  // Receivers get a line of their own: the script's string is not theirs to change.
  std::string line(call.Text(2));
  // The buffer lasts only until this function returns, so a receiver that needs the text later has
  // to copy it.
  call.Object(1)->OnCommand(scene, kCommandText, line.data());
}

void SetAsStatic(EngineCall& call) {
  qorScene* scene = qorScene::GetInstance();
  if (!scene) return;
  CLevel* level = levelOrRefusal(call, scene, "Can't set static object in NULL level");
  if (!level) return;
  // Only the level's own: another level, or no level, may delete the object while this one
  // still lists it.
  CSceneObject* object = call.Object(1);
  // Clearing the pointer makes the answer below false as well, so the script learns that the
  // object was not taken.
  if (object && !level->Holds(object)) object = nullptr;
  if (object) level->AddStaticObject(object);
  call.PushFlag(object != nullptr);
}

// --- Names and flags.

// The object of a call that has a scene, or null.
CSceneObject* subject(EngineCall& call) { return qorScene::GetInstance() ? call.Object(1) : nullptr; }

// --- What the object keeps: refused past what scripts may keep, reads of a missing entry
// included, as a read makes the entry.

size_t growth(size_t before, size_t after) { return after > before ? after - before : 0; }

// Callers pass only the bytes to be added. growth gives 0 when a value shrinks, where a plain
// size_t subtraction would wrap round to a huge number.
bool mayKeep(size_t adding) { return ScriptMayMake(qorScene::GetInstance(), ScriptBound::kKeptText, adding); }

bool mayKeepText(CSceneObject* object, const char* key, size_t length) {
  // HasString comes first because GetString would itself create a missing entry. A new entry costs
  // its key and its text; replacing a text of 3 characters with one of 10 asks for 7 more.
  if (!object->HasString(key)) return mayKeep(KeptText::EntryBytes(std::strlen(key), length));
  return mayKeep(growth(object->GetString(key).size(), length));
}

// With a length of 0, an existing entry asks for no more bytes and a missing one for its key
// alone.
bool mayReadText(CSceneObject* object, const char* key) { return mayKeepText(object, key, 0); }

bool mayKeepNumber(CSceneObject* object, const char* key) {
  // A number that exists is overwritten without asking, since it takes no more room; a new one
  // pays for its key.
  return object->HasNumber(key) || mayKeep(KeptText::EntryBytes(std::strlen(key), 0));
}

void SetName(EngineCall& call) {
  CSceneObject* object = subject(call);
  // Only the part by which the new name is longer is asked for, and a refusal keeps the old name.
  if (object && mayKeep(growth(object->GetName().size(), call.TextLength(2)))) object->SetName(call.Text(2));
}

void GetName(EngineCall& call) {
  if (CSceneObject* object = subject(call)) call.PushText(object->GetName());
}

void SetRenderable(EngineCall& call) {
  if (CSceneObject* object = subject(call)) object->SetRenderable(call.Flag(2));
}

void SetUpdatable(EngineCall& call) {
  if (CSceneObject* object = subject(call)) object->SetUpdatable(call.Flag(2));
}

void SetSupportPauseMode(EngineCall& call) {
  if (CSceneObject* object = subject(call)) object->SetSupportPauseMode(call.Flag(2));
}

void GetRenderable(EngineCall& call) {
  if (CSceneObject* object = subject(call)) call.PushFlag(object->IsRenderable());
}

void GetUpdatable(EngineCall& call) {
  if (CSceneObject* object = subject(call)) call.PushFlag(object->IsUpdatable());
}

void IsSupportPauseMode(EngineCall& call) {
  if (CSceneObject* object = subject(call)) call.PushFlag(object->SupportsPauseMode());
}

void GetVisible(EngineCall& call) {
  if (CSceneObject* object = subject(call)) call.PushFlag(object->GetVisible());
}

// --- Properties.

void SetNumber(EngineCall& call) {
  CSceneObject* object = subject(call);
  if (object && mayKeepNumber(object, call.Text(2))) object->SetNumber(call.Text(2), static_cast<float>(call.Number(3)));
}

void GetNumber(EngineCall& call) {
  CSceneObject* object = subject(call);
  // A refused read answers 0 without calling GetNumber, which would otherwise make the entry that
  // was just refused.
  if (object) call.PushNumber(mayKeepNumber(object, call.Text(2)) ? object->GetNumber(call.Text(2)) : 0.0f);
}

void SetString(EngineCall& call) {
  CSceneObject* object = subject(call);
  if (object && mayKeepText(object, call.Text(2), call.TextLength(3))) object->SetString(call.Text(2), call.Text(3));
}

void GetString(EngineCall& call) {
  CSceneObject* object = subject(call);
  if (!object) return;
  // The empty answer replaces the lookup, so a refused read adds nothing to the object.
  if (!mayReadText(object, call.Text(2))) return call.PushText("");
  call.PushText(object->GetString(call.Text(2)));
}

// A vector's text is short: what it takes is the entry.
constexpr size_t kVectorTextLength = 48;

void SetVector(EngineCall& call) {
  CSceneObject* object = subject(call);
  // A vector is charged as 48 characters whatever its numbers. If the entry now holds a text of
  // 20, the call asks for 28 more.
  if (!object || !mayKeepText(object, call.Text(2), kVectorTextLength)) return;
  object->SetVector(call.Text(2), static_cast<float>(call.Number(3)), static_cast<float>(call.Number(4)),
                    static_cast<float>(call.Number(5)));
}

void GetVector(EngineCall& call) {
  CSceneObject* object = subject(call);
  if (!object) return;
  float x = 0, y = 0, z = 0;
  // A refused read leaves the zeros, so the script gets three numbers either way.
  if (mayReadText(object, call.Text(2))) object->GetVector(call.Text(2), x, y, z);
  call.PushNumber(x);
  call.PushNumber(y);
  call.PushNumber(z);
}

// The specs follow the positions the handlers read, and the setters and getters of one property
// share the default key "arg", so calls without a key meet at the same entry.
constexpr EngineFunction kFunctions[] = {
    {"InsertObject", InsertObject, {kText, Opt(0), Opt(0), Opt(0), Opt(0), Opt(0), Opt(0), Opt(1), Opt(1), Opt(1)}},
    {"FindObject", FindObject, {kUndefined}},
    {"NumObjects", NumObjects, {}},
    {"ObjectAtIdx", ObjectAtIdx, {Opt(0)}},
    {"SameObjects", SameObjects, {kObj, kObj}},
    {"ClassID", ClassID, {kObj}},
    {"GetDist", GetDist, {kObj, kObj, Opt(0)}},
    {"Destroy", Destroy, {kObj}},
    {"Reset", Reset, {kObj}},
    // A shadow coverage saves itself to the file its command names.
    {"Cmd", Cmd, {kObj, kNoText}, kReachFileWrite},
    {"SetAsStatic", SetAsStatic, {kObj}},
    {"GetGameplay", GetGameplay, {}},
    {"SetName", SetName, {kObj, OptText("")}},
    {"GetName", GetName, {kObj}},
    {"SetRenderable", SetRenderable, {kObj, Opt(1)}},
    {"SetUpdatable", SetUpdatable, {kObj, Opt(1)}},
    {"SetSupportPauseMode", SetSupportPauseMode, {kObj, Opt(1)}},
    {"GetRenderable", GetRenderable, {kObj}},
    {"GetUpdatable", GetUpdatable, {kObj}},
    {"IsSupportPauseMode", IsSupportPauseMode, {kObj}},
    {"GetVisible", GetVisible, {kObj}},
    {"SetNumber", SetNumber, {kObj, OptText("arg"), Opt(0)}},
    {"GetNumber", GetNumber, {kObj, OptText("arg")}},
    {"SetString", SetString, {kObj, OptText("arg"), OptText("value")}},
    {"GetString", GetString, {kObj, OptText("arg")}},
    {"SetVector", SetVector, {kObj, OptText("arg"), Opt(0), Opt(0), Opt(0)}},
    {"GetVector", GetVector, {kObj, OptText("arg")}},
    {"InsertShadowCoverage", InsertIntoLevel<CShadowCoverage>, {}},
    {"InsertParticleSource",
     InsertParticleSource,
     {kText, Opt(0), Opt(0), Opt(0), Opt(0), Opt(0), Opt(0), Opt(1), Opt(1), Opt(1), Opt(0), Opt(kLargestFloat),
      Opt(kLargestFloat)}},
};

const EngineFunctionFamily kFamily(kFunctions);

}  // namespace
