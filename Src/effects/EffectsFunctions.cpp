// The engine functions of the environment effects: the weather, water and sky dome commands,
// the effects that scripts place in a level, and the constrained particles of template objects.
#include <algorithm>
#include <cstring>

#include "core/CConstraintParticles.h"
#include "core/CGameplay.h"
#include "core/CTemplateObject.h"
#include "core/qorScene.h"
#include "effects/CFlock.h"
#include "effects/CFlyingPapers.h"
#include "effects/CMovableTris.h"
#include "effects/CWaterRipples.h"
#include "effects/CWeather.h"
#include "effects/qorWater.h"
#include "effects/tlSkyDome.h"
#include "platform/crt/CrtString.h"
#include "render/CPMTemplate.h"
#include "script/CommandWords.h"
#include "script/EngineCall.h"
#include "script/EngineFunctions.h"
#include "script/PlaceInLevel.h"
#include "script/ScriptBounds.h"

namespace {

// The readers of a command's further arguments may raise Lua's argument error, so nothing here
// holds memory of its own.

float numberArg(const EngineCall& call, int position) { return static_cast<float>(call.CheckNumber(position)); }

// --- Weather.

// The four kinds follow the last word, in kind order.
constexpr int kWeatherOn = 0, kWeatherOff = 1, kWeatherRain = 2, kWeatherKind = 3;

constexpr CommandWord kWeatherWords[] = {
    {"enable", kWeatherOn}, {"on", kWeatherOn},          {"disable", kWeatherOff},
    {"off", kWeatherOff},   {"rain", kWeatherRain},      {"fine", kWeatherKind + CWeather::kFine},
    {"cloudy", kWeatherKind + CWeather::kCloudy},        {"overcast", kWeatherKind + CWeather::kOvercast},
    {"storm", kWeatherKind + CWeather::kStorm},
};

// 1 only for a change of kind that was accepted.
bool runWeatherWord(EngineCall& call, qorScene* scene, CWeather* weather) {
  int word = FindCommandWord(call.Text(1), kWeatherWords);
  switch (word) {
    case kWeatherOn:
    case kWeatherOff:
      scene->EnableWeather(word == kWeatherOn);
      return false;
    case kWeatherRain:
      weather->SetRainLevel(TruncateToInt32(call.CheckNumber(2)));
      return false;
    case -1:
      return false;
    default:
      return weather->SetWeather(word - kWeatherKind, numberArg(call, 2));
  }
}

void Weather(EngineCall& call) {
  qorScene* scene = qorScene::GetInstance();
  CWeather* weather = scene ? scene->GetWeather() : nullptr;
  call.PushFlag(weather && runWeatherWord(call, scene, weather));
}

// --- Water. "level" in lower case asks for the height; in any other case it sets it.

enum WaterWord { kWaterOn, kWaterOff, kWaterInit, kWaterDrop, kWaterCell, kWaterLevel };

constexpr CommandWord kWaterWords[] = {
    {"enable", kWaterOn}, {"on", kWaterOn},     {"disable", kWaterOff}, {"off", kWaterOff},
    {"init", kWaterInit}, {"drop", kWaterDrop}, {"ind", kWaterCell},    {"level", kWaterLevel},
};

WaterParams waterInitArgs(const EngineCall& call) {
  WaterParams params;
  params.log2Size = TruncateToInt32(call.OptNumber(2, params.log2Size));
  float* numbers[] = {&params.choppiness, &params.amplitude, &params.windX,       &params.windZ,
                      &params.patchX,     &params.patchZ,    &params.heightScale, &params.worldScale};
  for (int i = 0; i < 8; ++i) *numbers[i] = static_cast<float>(call.OptNumber(3 + i, *numbers[i]));
  params.cellMap = call.OptNumber(11, 0.0) > 0.0;
  params.ripples = call.OptNumber(12, 0.0) > 0.0;
  return params;
}

void dropOnWater(const EngineCall& call, CWaterRipples* ripples) {
  auto last = static_cast<int32_t>(ripples->GetSize()) - 2;
  int32_t column = std::clamp(TruncateToInt32(call.OptNumber(2, 0.0)), 1, last);
  int32_t row = std::clamp(TruncateToInt32(call.OptNumber(3, 0.0)), 1, last);
  ripples->Drop(static_cast<uint32_t>(column), static_cast<uint32_t>(row));
}

void runWaterWord(EngineCall& call, qorScene* scene, qorWater* water) {
  const char* command = call.Text(1);
  if (std::strcmp(command, "level") == 0) {
    call.PushNumber(water->GetHeight(Vec3(static_cast<float>(call.OptNumber(2, 0.0)), 0.0f,
                                          static_cast<float>(call.OptNumber(3, 0.0)))));
    return;
  }
  int word = FindCommandWord(command, kWaterWords);
  switch (word) {
    case kWaterOn:
    case kWaterOff:
      water->SetRenderable(word == kWaterOn);
      water->SetUpdatable(word == kWaterOn);
      break;
    case kWaterInit:
      water->Init(scene, waterInitArgs(call));
      break;
    case kWaterDrop:
      if (CWaterRipples* ripples = water->GetRipples()) dropOnWater(call, ripples);
      break;
    case kWaterCell: {
      WaterCell cell = water->GetCell(static_cast<float>(call.OptNumber(2, 0.0)), static_cast<float>(call.OptNumber(3, 0.0)));
      call.PushNumber(cell.column);
      call.PushNumber(cell.row);
      return;
    }
    case kWaterLevel:
      water->SetLevel(numberArg(call, 2));
      call.PushNumber(1.0);
      return;
    default:
      break;
  }
  call.PushNumber(0.0);
}

void Water(EngineCall& call) {
  qorScene* scene = qorScene::GetInstance();
  qorWater* water = scene ? scene->GetLevelWater() : nullptr;
  if (!water) {
    call.PushNumber(0.0);
    return;
  }
  runWaterWord(call, scene, water);
}

// --- The sky dome.

enum SkyWord { kSkyOn, kSkyOff, kSkyTime, kSkyPlanets, kSkyShow, kSkyHide, kSkyGetTime, kSkySunSize };

constexpr CommandWord kSkyWords[] = {
    {"enable", kSkyOn},      {"on", kSkyOn},           {"disable", kSkyOff},        {"off", kSkyOff},
    {"time", kSkyTime},      {"planets", kSkyPlanets}, {"disp_on", kSkyShow},       {"disp_off", kSkyHide},
    {"get_time", kSkyGetTime}, {"sunsize", kSkySunSize},
};

// "planets add" name size spin-rate orbit-angle orbit-rate axis-x axis-y axis-z, or "planets clear".
float runPlanetsWord(EngineCall& call, qorScene* scene, tlSkyDome* sky) {
  const char* subcommand = call.CheckText(2);
  if (crt::stricmp(subcommand, "clear") == 0) {
    sky->ClearPlanets();
    return 1.0f;
  }
  if (crt::stricmp(subcommand, "add") != 0) return 0.0f;
  const char* name = call.CheckText(3);
  float numbers[7];
  for (int i = 0; i < 7; ++i) numbers[i] = numberArg(call, 4 + i);
  sky->AddPlanet(scene, name, numbers[0], numbers[1], numbers[2], numbers[3], Vec3(numbers[4], numbers[5], numbers[6]));
  return 1.0f;
}

float runSkyWord(EngineCall& call, qorScene* scene, tlSkyDome* sky) {
  int word = FindCommandWord(call.Text(1), kSkyWords);
  switch (word) {
    case kSkyOn:
    case kSkyOff:
      scene->EnableSkyDome(word == kSkyOn);
      return 1.0f;
    case kSkyTime:
      sky->SetTime(numberArg(call, 2));
      return 1.0f;
    case kSkyPlanets:
      return runPlanetsWord(call, scene, sky);
    case kSkyShow:
    case kSkyHide:
      sky->SetRenderable(word == kSkyShow);
      return 1.0f;
    case kSkyGetTime:
      return sky->GetTime();
    case kSkySunSize:
      sky->SetSunSize(numberArg(call, 2));
      return 1.0f;
    default:
      return 0.0f;
  }
}

void SkyDome(EngineCall& call) {
  qorScene* scene = qorScene::GetInstance();
  call.PushNumber(scene ? runSkyWord(call, scene, scene->GetSkyDome()) : 0.0f);
}

// --- Effects placed in the current level.

void SpawnPapers(EngineCall& call) {
  qorScene* scene = qorScene::GetInstance();
  CGameplay* game = scene ? scene->GetGame() : nullptr;
  // Papers are a game's: a scene without one makes none.
  call.PushFlag(game && ScriptMayMake(scene, ScriptBound::kObjects) && CreateFlyingPapers(scene));
}

// --- Constrained particles: every function acts on the particles of a template object only.

CTemplateObject* particlesOwner(const EngineCall& call) {
  return call.Object(1) ? call.Object(1)->AsTemplateObject() : nullptr;
}

CConstraintParticles* Particles(const EngineCall& call) {
  CTemplateObject* owner = particlesOwner(call);
  return owner ? &owner->GetConstraintParticles() : nullptr;
}

float Float(const EngineCall& call, int position) { return static_cast<float>(call.Number(position)); }

void CP_enable(EngineCall& call) {
  if (CConstraintParticles* particles = Particles(call)) particles->Enable(call.Flag(2));
}

// The normals follow the moved vertices when the object makes its own.
void CP_iterate(EngineCall& call) {
  qorScene* scene = qorScene::GetInstance();
  CTemplateObject* owner = particlesOwner(call);
  if (!scene || !owner) return;
  owner->GetConstraintParticles().Iterate(scene, static_cast<float>(call.NumberOr(2, scene->GetDT())));
  if (owner->GetGenNormals() && owner->GetTemplate()) owner->GetTemplate()->BuildAdjacency(owner);
}

// The system of a call whose new entry, named by argument 2, fits what scripts may keep.
CConstraintParticles* particlesWithRoom(const EngineCall& call, size_t entryBytes) {
  CConstraintParticles* particles = Particles(call);
  bool room = particles && ScriptMayMake(qorScene::GetInstance(), ScriptBound::kKeptText,
                                         KeptText::EntryBytes(call.TextLength(2), entryBytes));
  return room ? particles : nullptr;
}

void CP_addParticle(EngineCall& call) {
  if (CConstraintParticles* particles = particlesWithRoom(call, sizeof(CConstraintParticles::Particle)))
    particles->AddParticle(call.Text(2), call.Vector(3), Float(call, 6), Float(call, 7));
}

void CP_addConstraint(EngineCall& call) {
  if (CConstraintParticles* particles = particlesWithRoom(call, sizeof(CConstraintParticles::Constraint)))
    particles->AddConstraint(call.Text(2), call.Text(3), call.Text(4), Float(call, 5));
}

void CP_addSoftConstraint(EngineCall& call) {
  if (CConstraintParticles* particles = particlesWithRoom(call, sizeof(CConstraintParticles::Constraint)))
    particles->AddSoftConstraint(call.Text(2), call.Text(3), call.Text(4), Float(call, 5));
}

void CP_addBone(EngineCall& call) {
  if (CConstraintParticles* particles = particlesWithRoom(call, sizeof(CConstraintParticles::Bone)))
    particles->AddBone(call.Text(2), call.Text(3), call.Text(4), call.Text(5), call.Text(6), call.Text(7));
}

void CP_assignVertices(EngineCall& call) {
  if (CTemplateObject* owner = particlesOwner(call))
    owner->GetConstraintParticles().AssignVertices(call.Text(2), call.Text(3), owner);
}

// The other object is kept by its handle, living or not.
void CP_addCollisionObject(EngineCall& call) {
  if (call.Number(2) == 0.0) return;
  if (CConstraintParticles* particles = particlesWithRoom(call, sizeof(double)))
    particles->AddCollisionObject(call.Number(2));
}

void CP_move(EngineCall& call) {
  if (CConstraintParticles* particles = Particles(call)) particles->Move(call.Text(2), call.Vector(3));
}

void CP_accelerate(EngineCall& call) {
  if (CConstraintParticles* particles = Particles(call)) particles->Accelerate(call.Text(2), call.Vector(3));
}

void CP_setInvMass(EngineCall& call) {
  if (CConstraintParticles* particles = Particles(call)) particles->SetInvMass(call.Text(2), Float(call, 3));
}

void CP_setFriction(EngineCall& call) {
  if (CConstraintParticles* particles = Particles(call)) particles->SetFriction(call.Text(2), Float(call, 3));
}

void CP_setGravity(EngineCall& call) {
  if (CConstraintParticles* particles = Particles(call)) particles->SetGravity(call.Vector(2));
}

void CP_getDist(EngineCall& call) {
  if (CConstraintParticles* particles = Particles(call)) call.PushNumber(particles->GetDist(call.Text(2), call.Text(3)));
}

void CP_getPos(EngineCall& call) {
  CConstraintParticles* particles = Particles(call);
  if (!particles) return;
  Vec3 position;
  particles->GetPos(call.Text(2), position);
  call.PushVector(position);
}

constexpr EngineFunction kFunctions[] = {
    // Each command word reads its own further arguments.
    {"Weather", Weather, {kText, kRest}},
    {"Water", Water, {kText, kRest}},
    {"SkyDome", SkyDome, {kText, kRest}},
    {"SpawnPapers", SpawnPapers, {}},
    {"InsertFlock", InsertIntoLevel<CFlock>, {}},
    {"InsertMovableTris", InsertIntoLevel<CMovableTris>, {}},
    {"CP_enable", CP_enable, {kObj, Opt(0)}},
    // The time step defaults to the scene's smoothed frame time.
    {"CP_iterate", CP_iterate, {kObj, kLate}},
    {"CP_addParticle", CP_addParticle, {kObj, kUndefined, Opt(0), Opt(0), Opt(0), Opt(1), Opt(1)}},
    {"CP_addConstraint", CP_addConstraint, {kObj, kUndefined, kUndefined, kUndefined, Opt(100)}},
    {"CP_addSoftConstraint", CP_addSoftConstraint, {kObj, kUndefined, kUndefined, kUndefined, Opt(100)}},
    {"CP_addBone",
     CP_addBone,
     {kObj, kUndefined, kUndefined, kUndefined, kUndefined, kUndefined, kUndefined, Opt(0)}},
    {"CP_assignVertices", CP_assignVertices, {kObj, kUndefined, kUndefined}},
    // The other object is kept by its handle.
    {"CP_addCollisionObject", CP_addCollisionObject, {kObj, kObj}},
    {"CP_move", CP_move, {kObj, kUndefined, Opt(0), Opt(0), Opt(0)}},
    {"CP_accelerate", CP_accelerate, {kObj, kUndefined, Opt(0), Opt(0), Opt(0)}},
    {"CP_setInvMass", CP_setInvMass, {kObj, kUndefined, Opt(1)}},
    {"CP_setFriction", CP_setFriction, {kObj, kUndefined, Opt(0)}},
    {"CP_setGravity", CP_setGravity, {kObj, Opt(0), Opt(0), Opt(0)}},
    {"CP_getDist", CP_getDist, {kObj, kUndefined, kUndefined}},
    {"CP_getPos", CP_getPos, {kObj, kUndefined}},
};

const EngineFunctionFamily kFamily(kFunctions);

}  // namespace
