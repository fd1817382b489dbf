// The engine functions of physics, vehicles, characters and traffic: the classes model names
// create, the bodies of physics objects, the traffic a level describes and the tree collider.
#include <lua.hpp>

#include <memory>
#include <string>

#include "core/Matrix4.h"
#include "core/qorScene.h"
#include "physics/CCar.h"
#include "physics/CCharacter.h"
#include "physics/CPhysicsObject.h"
#include "physics/CRigidBody.h"
#include "physics/CRoadNetwork.h"
#include "physics/CTrafficManager.h"
#include "physics/CTreeCollider.h"
#include "platform/crt/CrtString.h"
#include "script/EngineCall.h"
#include "script/EngineFunctions.h"
#include "script/ObjectTransform.h"
#include "script/PlaceInLevel.h"
#include "script/ScriptBounds.h"

namespace {

// --- The classes that model names create.

void ClassForName(EngineCall& call) {
  qorScene* scene = qorScene::GetInstance();
  if (!scene || !call.Text(1) || !call.Text(2)) return;
  if (crt::stricmp(call.Text(2), "character") == 0) scene->RegisterModelFactory(call.Text(1), CreateCharacter);
  if (crt::stricmp(call.Text(2), "car") == 0) scene->RegisterModelFactory(call.Text(1), CreateCar);
}

// --- Bodies.

// The main body of a physics object that has bodies.
CRigidBody* mainBody(CSceneObject* object) {
  CPhysicsObject* physics = object ? object->AsPhysicsObject() : nullptr;
  return physics && !physics->GetBodies().empty() ? physics->GetBodies().front() : nullptr;
}

// Length x 100, then the components in physics units.
void GetSpeed(EngineCall& call) {
  CRigidBody* body = qorScene::GetInstance() ? mainBody(call.Object(1)) : nullptr;
  if (!body) return;
  Vec3 velocity = body->GetLinearVelocity();
  call.PushNumber(velocity.Length() * 100.0f);
  call.PushVector(velocity);
}

// The deepest contact since the last call: point, depth; then the other object, its speed and
// how straight it came at the point (scenery gives zeros); then the further word.
void GetHitDepth(EngineCall& call) {
  CRigidBody* body = qorScene::GetInstance() ? mainBody(call.Object(1)) : nullptr;
  if (!body) return;
  call.PushVector(body->hitPoint);
  call.PushNumber(body->hitDepth);
  uint32_t further = 0;
  if (CSceneObject* other = body->hitObject.Get()) {
    CRigidBody* otherBody = mainBody(other);
    Vec3 velocity = otherBody ? otherBody->GetLinearVelocity() : Vec3();
    Matrix4 placement;
    Vec3 from = GetObjectTransform(other, placement) ? placement.GetTranslation() : Vec3();
    call.PushObject(other);
    call.PushNumber(velocity.Length() * 100.0f);
    call.PushNumber(Vec3Dot((body->hitPoint - from).Normalized(), velocity.Normalized()));
  } else {
    for (int i = 0; i < 3; ++i) call.PushNumber(0);
    further = body->hitValue;
  }
  call.PushNumber(further);
  body->hitDepth = 0.0f;
}

// --- Traffic: the manager a script is describing between TrafficBegin and TrafficEnd.

std::unique_ptr<CTrafficManager>& pendingTraffic() {
  static std::unique_ptr<CTrafficManager> pending;
  return pending;
}

bool hasSceneAndLevel() { return qorScene::GetInstance() && qorScene::GetInstance()->GetLevel(); }

// A second begin drops the first description.
void TrafficBegin(EngineCall&) {
  if (hasSceneAndLevel()) pendingTraffic() = std::make_unique<CTrafficManager>();
}

// count, model, driver model, further words: each through the script's tostring. Every text is
// made before any is kept, as tostring may raise an error; one that gives no text reads as empty.
// The member joins the description pending once the texts are made: tostring may have ended it.
void TrafficMember(EngineCall& call) {
  if (!hasSceneAndLevel() || !pendingTraffic()) return;
  lua_State* state = call.GetState();
  int count = call.Count();
  luaL_checkstack(state, count + 3, nullptr);
  lua_getglobal(state, "tostring");
  int tostring = lua_gettop(state);
  for (int i = 1; i <= count; ++i) {
    lua_pushvalue(state, tostring);
    lua_pushvalue(state, i);
    lua_call(state, 1, 1);
    // A number given back is made text here, where a refusal at the memory cap leaks nothing.
    lua_tolstring(state, -1, nullptr);
  }
  auto text = [&](int i) -> std::string {
    const char* converted = i <= count ? lua_tostring(state, tostring + i) : nullptr;
    return converted ? converted : "";
  };
  TrafficMemberKind kind;
  kind.count = crt::atoi(text(1).c_str());
  kind.model = text(2);
  kind.driverModel = text(3);
  for (int i = 4; i <= count; ++i) kind.extraWords.push_back(text(i));
  if (pendingTraffic()) pendingTraffic()->AddMemberKind(std::move(kind));
  lua_settop(state, count);
}

CRoadNetwork* roadNetworkOf(const EngineCall& call, int position) {
  CSceneObject* object = call.Object(position);
  return object ? object->AsRoadNetwork() : nullptr;
}

void TrafficNetwork(EngineCall& call) {
  CRoadNetwork* network = roadNetworkOf(call, 1);
  if (network && pendingTraffic()) pendingTraffic()->SetRoadNetwork(network);
}

void SetRoadNetwork(EngineCall& call) {
  CCharacter* character = call.Object(1) ? call.Object(1)->AsCharacter() : nullptr;
  // What is not a road network leaves the character with none.
  if (character) character->SetRoadNetwork(roadNetworkOf(call, 2));
}

void TrafficEnd(EngineCall&) {
  if (!hasSceneAndLevel() || !pendingTraffic()) return;
  qorScene* scene = qorScene::GetInstance();
  if (!ScriptMayMake(scene, ScriptBound::kObjects)) return;
  PlaceInLevel(scene, scene->GetLevel(), pendingTraffic().release());
}

constexpr EngineFunction kFunctions[] = {
    {"ClassForName", ClassForName, {kNoText, kNoText}},
    {"GetSpeed", GetSpeed, {kObj}},
    {"GetHitDepth", GetHitDepth, {kObj}},
    {"TrafficBegin", TrafficBegin, {}},
    {"TrafficEnd", TrafficEnd, {}},
    {"TrafficMember", TrafficMember, {kRest}},
    // These two change nothing: no object answers the road-network query.
    {"TrafficNetwork", TrafficNetwork, {kObj}},
    {"SetRoadNetwork", SetRoadNetwork, {kObj, kObj}},
    {"InsertTreeCollider", InsertIntoLevel<CTreeCollider>, {}},
};

const EngineFunctionFamily kFamily(kFunctions);

}  // namespace
