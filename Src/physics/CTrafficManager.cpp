/*
 * Keeps a fixed pool of cars and pedestrians and moves them about the camera instead of creating
 * and deleting them as it travels. CreatePool makes the members hidden and with their bodies
 * disabled; Update then picks out those that are hidden or out of the way, recycles the visible
 * ones and tries to spawn one ahead of the camera, on the road network if there is one and on open
 * ground if not. Being renderable is what marks a member as active throughout. The network has to
 * be set before CreatePool, which registers the cars with it.
 */
#include "physics/CTrafficManager.h"

#include <cmath>
#include <utility>

#include "core/CGameplay.h"
#include "core/CLevel.h"
#include "core/CommandRecord.h"
#include "core/EngineSettings.h"
#include "core/HitInfo.h"
#include "core/MathHelpers.h"
#include "core/Quaternion.h"
#include "core/qorScene.h"
#include "effects/tlSkyDome.h"
#include "physics/CCar.h"
#include "physics/CCharacter.h"
#include "physics/CRigidBody.h"
#include "physics/CRoadNetwork.h"
#include "platform/crt/Rand.h"
#include "render/CPMTemplate.h"
#include "script/CScriptSystem.h"

namespace {

CTemplateObject* modelOf(const ObjectLink& link) {
  CSceneObject* object = link.Get();
  return object ? object->AsTemplateObject() : nullptr;
}

CCar* carOf(const ObjectLink& link) {
  CSceneObject* object = link.Get();
  return object ? object->AsCar() : nullptr;
}

CCharacter* characterOf(const ObjectLink& link) {
  CSceneObject* object = link.Get();
  return object ? object->AsCharacter() : nullptr;
}

bool Hates(const CCharacter* character) { return character && character->Hates(); }

void disableBodiesOf(CTemplateObject* object) {
  if (CPhysicsObject* physics = object->AsPhysicsObject()) physics->DisableBodies();
}

float horizontal(const Vec3& v) { return std::hypot(v.x, v.z); }

// A car's spawn point is its chassis, which it lifts so that its wheels come down 10 above the
// ground; a character finds the ground itself.
Vec3 spawnPointOver(CTemplateObject* object, const Vec3& ground) {
  const CCar* car = object->AsCar();
  return ground + Vec3(0.0f, 10.0f + (car ? car->GetHeightOverWheels() : 0.0f), 0.0f);
}

}  // namespace

CRoadNetwork* CTrafficManager::GetRoadNetwork() const {
  CSceneObject* network = m_network.Get();
  return network ? network->AsRoadNetwork() : nullptr;
}

void CTrafficManager::SetRoadNetwork(CRoadNetwork* network) { m_network = network; }

// Makes an object and sets it up with its template, but leaves adding it to the level to the
// caller. Returns null on failure and deletes an object that came without a usable template, so
// nothing is left over.
CTemplateObject* CTrafficManager::MakeMember(qorScene* scene, CLevel* level, const std::string& model,
                                             bool clipDistance) {
  CGameplay* game = scene ? scene->GetGame() : nullptr;
  if (!game || !level) return nullptr;
  CPMTemplate* modelTemplate = nullptr;
  CSceneObject* made = nullptr;
  game->CreateObject(scene, model.c_str(), &modelTemplate, &made);
  CTemplateObject* object = made ? made->AsTemplateObject() : nullptr;
  if (!object || !modelTemplate) {
    delete made;
    return nullptr;
  }
  object->EnableClipDistance(clipDistance);
  object->SetTemplate(modelTemplate);
  object->SetAnimation(0);
  object->SetFrame(0.0f);
  object->SetGenNormals(true);
  object->SetTransform(Vec3(), Vec3(1, 1, 1), Quaternion());
  object->InitialUpdate(scene, level);
  return object;
}

void CTrafficManager::SeatDriver(qorScene* scene, PoolEntry& entry) {
  CCar* car = carOf(entry.object);
  CCharacter* driver = characterOf(entry.driver);
  if (!car || !driver) return;
  // A driver already at this wheel is taken off it first, so that EnterVehicle starts from an
  // empty seat. This lets Recycle call the method whether or not the driver had left.
  if (car->GetDriver() == driver) car->SetDriver(nullptr);
  if (!driver->EnterVehicle(scene, car, nullptr, CCharacter::kSeatDriver)) return;
  if (CPMTemplate* model = driver->GetTemplate()) driver->SetAnimation(model->FindAnimation("driver"));
}

bool CTrafficManager::CreatePool(qorScene* scene, CLevel* level) {
  std::vector<CTemplateObject*> drivers;
  for (size_t k = 0; k < m_kinds.size(); ++k) {
    const TrafficMemberKind& kind = m_kinds[k];
    for (int32_t i = 0; i < kind.count; ++i) {
      CTemplateObject* object = MakeMember(scene, level, kind.model, false);
      if (!object) continue;
      // The car joins the level before its driver is made and seated; the drivers are collected
      // and follow after the loop.
      scene->AddObjectToLevel(object, level, true);
      level->ProcessPendingAdditions(scene);
      object->SetRenderable(false);
      object->SetUpdatable(false);
      disableBodiesOf(object);
      PoolEntry entry;
      entry.object = object;
      entry.kind = k;
      if (object->AsCar() && !kind.driverModel.empty()) {
        // The factor stretches the distances for recycling and spawning, so a car with a driver of
        // its own comes and goes half as far out again.
        entry.factor = 1.5f;
        if (CTemplateObject* driver = MakeMember(scene, level, kind.driverModel, true)) {
          entry.driver = driver;
          SeatDriver(scene, entry);
          drivers.push_back(driver);
        }
      }
      m_pool.push_back(entry);
    }
  }
  for (CTemplateObject* driver : drivers) scene->AddObjectToLevel(driver, level, true);
  level->ProcessPendingAdditions(scene);
  // The network's lookups for parked cars ask about the pool's cars.
  if (CRoadNetwork* network = GetRoadNetwork()) {
    for (const PoolEntry& entry : m_pool) {
      if (carOf(entry.object)) network->AddTrafficCar(entry.object.Get());
    }
  }
  // Shuffles the pool, swapping each place from the back with a random one at or before it. Update
  // walks from the front and stops after one spawn attempt, so without this the first kinds in the
  // list would get their turn first.
  for (size_t i = m_pool.size(); i > 1; --i) std::swap(m_pool[i - 1], m_pool[static_cast<size_t>(crt::rand()) % i]);
  return true;
}

CTrafficManager::Counts CTrafficManager::CountActive() const {
  Counts counts;
  for (const PoolEntry& entry : m_pool) {
    CTemplateObject* object = modelOf(entry.object);
    if (!object || !object->IsRenderable()) continue;
    if (CCar* car = object->AsCar()) {
      ++counts.cars;
      if (!car->GetDriver()) ++counts.emptyCars;
    } else {
      ++counts.pedestrians;
    }
  }
  return counts;
}

// The counts are taken once, before the loop, so a member recycled in this pass still counts as
// active until the next update. Cars and pedestrians are held to the limit separately. A candidate
// that fails the limit or the coin toss leaves the turn to the next one, while a spawn attempt
// ends the loop even if it finds no place.
bool CTrafficManager::Update(qorScene* scene) {
  // Members a script destroyed leave the pool.
  std::erase_if(m_pool, [](const PoolEntry& entry) { return !modelOf(entry.object); });
  const Vec3 camera = scene->GetCameraPosition();
  const Matrix4& cameraMatrix = scene->GetMatrix(qorScene::kMatrixCamera);
  const Vec3 view = Vec3(cameraMatrix.m[2][0], 0.0f, cameraMatrix.m[2][2]).Normalized();
  int32_t limit = static_cast<int32_t>(ReadSetting(*scene, setting::kTrafficDensity));
  // Between midnight and five the limit is halved, rounding down: 15 becomes 7.
  if (std::fmod(scene->GetSkyDome()->GetTime(), 24.0f) < 5.0f) limit /= 2;
  const Counts counts = CountActive();
  for (PoolEntry& entry : m_pool) {
    const bool candidate = IsCandidate(scene, entry, camera, view);
    if (!candidate) continue;
    CTemplateObject* object = modelOf(entry.object);
    if (object->IsRenderable()) Recycle(scene, entry);
    const int32_t active = object->AsCar() ? counts.cars : counts.pedestrians;
    if (active < limit && crt::rand() % 2 == 0) {
      Spawn(scene, entry, camera, view, counts);
      break;
    }
  }
  // The spawn choice holds from the moment SpawnOnNetwork sets it until here.
  if (CRoadNetwork* network = GetRoadNetwork()) network->ClearSpawnChoice();
  return true;
}

// Decides whether a member may be reused. Hidden ones qualify at once and attached ones do not;
// the rest must be far off, behind the camera for a while, or at rest at some distance. It also
// advances behindTimer, so it should run once per member in an update.
bool CTrafficManager::IsCandidate(qorScene* scene, PoolEntry& entry, const Vec3& camera, const Vec3& view) {
  CTemplateObject* object = modelOf(entry.object);
  if (object->GetParent()) return false;
  if (!object->IsRenderable()) return true;
  CCar* car = object->AsCar();
  CCharacter* driver = car ? characterOf(ObjectLink(car->GetDriver())) : nullptr;
  float factor = entry.factor;
  // A car with a factor of 1.5 goes up to 3 here, and its far limit from 10500 to 21000.
  if (car && car->IsSirenOn() && Hates(driver)) factor *= 2.0f;
  Vec3 to = object->GetWorldMatrix().GetTranslation() - camera;
  to.y = 0.0f;
  const float d = horizontal(to);
  const bool behind = Vec3Dot(to, view) < 0.0f;
  const float behindLimit = factor * (car && !car->GetDriver() ? 1500.0f : 3000.0f);
  // The time has to be unbroken: coming into view or within the limit sets it back to 0. At a
  // factor of 1.5 the limit is 4500 for a driven car and 2250 for an empty one.
  entry.behindTimer = behind && d > behindLimit ? entry.behindTimer + scene->GetDT() : 0.0f;
  bool candidate = entry.behindTimer > 2.0f || d > factor * 7000.0f;
  auto* physics = object->AsPhysicsObject();
  CRigidBody* body = physics && !physics->GetBodies().empty() ? physics->GetBodies().front() : nullptr;
  // A body that the physics has put to rest may go from much nearer, even in view. This is why
  // Activate has to enable the bodies of a member it shows.
  if (body && body->body && !dBodyIsEnabled(body->body) && !object->GetConstraintParticles().IsEnabled() &&
      d > factor * 1500.0f)
    candidate = true;
  // A car its driver stepped out of stays while the driver is about.
  CTemplateObject* ownDriver = modelOf(entry.driver);
  // Overrides all the reasons above: at a factor of 1.5, the car is kept while it is nearer than
  // 7500.
  if (candidate && car && !car->GetDriver() && ownDriver && ownDriver->IsRenderable() &&
      (d < factor * 5000.0f || (behind && d < factor * 4000.0f)))
    return false;
  return candidate;
}

void CTrafficManager::Recycle(qorScene* scene, PoolEntry& entry) {
  CTemplateObject* object = modelOf(entry.object);
  object->SetRenderable(false);
  object->SetUpdatable(false);
  disableBodiesOf(object);
  // IsCandidate does not touch the timer of a hidden member, so an old value above 2 could send it
  // away again soon after it reappears.
  entry.behindTimer = 0.0f;
  CCar* car = object->AsCar();
  if (!car) return;
  car->StopEngine(scene);
  car->SetSiren(scene, false);
  car->ResetTarget(false);
  car->SetTargetSpeed(0.0f);
  car->SetHealth(100.0f);
  // Gives a fuel level from 0.1 to just under 1.
  car->SetNumber("fuel", 0.1f + static_cast<float>(crt::rand() % 255) * 0.9f / 255.0f);
  // Brings back a driver who got out or was hidden when the car was last parked.
  if (CTemplateObject* driver = modelOf(entry.driver)) {
    SeatDriver(scene, entry);
    driver->SetRenderable(true);
    driver->SetUpdatable(true);
  }
}

void CTrafficManager::Activate(CTemplateObject* object) {
  object->SetRenderable(true);
  object->SetUpdatable(true);
  if (CPhysicsObject* physics = object->AsPhysicsObject()) physics->EnableBodies();
}

void CTrafficManager::Spawn(qorScene* scene, PoolEntry& entry, const Vec3& camera, const Vec3& view,
                            const Counts& counts) {
  if (CRoadNetwork* network = GetRoadNetwork()) return SpawnOnNetwork(scene, entry, *network, camera, view, counts);
  SpawnInOpen(scene, modelOf(entry.object), camera, view);
}

// Tries up to 11 random directions until one lies within about 66 degrees of the view, 3000 to
// 5000 away. If no ground is found there it gives up at once, and the member stays hidden for a
// later update.
void CTrafficManager::SpawnInOpen(qorScene* scene, CTemplateObject* object, const Vec3& camera, const Vec3& view) {
  CLevel* level = object->GetOwnerLevel() ? object->GetOwnerLevel() : scene->GetLevel();
  for (int attempt = 0; attempt < 11; ++attempt) {
    const Vec3 direction = Vec3(static_cast<float>(crt::rand() % 256 - 128), 0.0f,
                                static_cast<float>(crt::rand() % 256 - 128)).Normalized();
    const float distance = 3000.0f + static_cast<float>(crt::rand() % 2001);
    if (!(Vec3Dot(direction, view) > 0.4f)) continue;
    // The ray starts 5000 above the camera and ends 15000 below it, so ground higher or lower than
    // the camera is found too.
    const Vec3 from = camera + direction * distance + Vec3(0.0f, 5000.0f, 0.0f);
    HitInfo hit;
    if (!level || !level->IntersectLine(hit, from, from - Vec3(0.0f, 20000.0f, 0.0f))) return;
    CommandRecord record;
    record.type = kRecordPlaceAt;
    record.position = spawnPointOver(object, hit.point);
    record.value = static_cast<float>(crt::rand() % 360) * kPi / 180.0f;
    object->OnCommand(scene, kCommandRecord, &record);
    Activate(object);
    return;
  }
}

// Picks a spot, then lets the checks turn it down one by one. The member is not moved or shown
// until they have passed, so an early return leaves it hidden and ready for another try.
void CTrafficManager::SpawnOnNetwork(qorScene* scene, PoolEntry& entry, CRoadNetwork& network, const Vec3& camera,
                                     const Vec3& view, const Counts& counts) {
  CTemplateObject* object = modelOf(entry.object);
  CCar* car = object->AsCar();
  const float radius = object->GetTemplate() ? object->GetTemplate()->GetRadius() : 0.0f;
  const int32_t parkedChance = static_cast<int32_t>(scene->GetScriptGlobal("ParkedChance"));
  // ParkedChance is a percentage. Large cars are not parked, nor is another one once three active
  // cars stand without a driver.
  const bool parked = car && crt::rand() % 100 < parkedChance && radius <= 500.0f && counts.emptyCars < 3;
  // At most 7000 times the factor, the distance beyond which IsCandidate would take the member
  // straight back.
  const float r = (6500.0f + static_cast<float>(crt::rand() % 501)) * entry.factor;
  Vec3 spot;
  CRoadSegment* segment = nullptr;
  int32_t side = 0, lane = 0;
  // Pedestrians and parked cars go on the pavement, where the lane comes back as 0; moving cars
  // get a lane.
  network.ChooseRoute(spot, segment, side, r, camera, view, !car || parked, lane, parked);
  if (!segment) return;
  for (const PoolEntry& other : m_pool) {
    CTemplateObject* o = modelOf(other.object);
    if (!o || o == object || !o->IsRenderable() || other.kind != entry.kind) continue;
    const float both = radius + (o->GetTemplate() ? o->GetTemplate()->GetRadius() : 0.0f);
    // Keeps members of one kind apart. Two of radius 300 at a factor of 1.5 need 2.4 * 600 / 1.5 =
    // 960 between them.
    if (horizontal(o->GetWorldMatrix().GetTranslation() - spot) < 2.4f * both / entry.factor) return;
  }
  if (parked && network.IsCarNear(spot, 1.2f * radius)) return;
  if (!car && !scene->GetSensor()->IsFree(object, spot, 30.0f)) return;
  HitInfo hit;
  // The spot has the height of the segment's first end, which is off on a slope. A hit on the
  // network corrects it; without one the height stays.
  if (network.IntersectLine(hit, spot + Vec3(0, 10000, 0), spot - Vec3(0, 10000, 0))) spot = hit.point;
  CScriptSystem* host = scene->GetScriptSystem();
  // Starts at 1, so the spawn goes ahead unless a script handles the event and sets 0 or less.
  float verdict[1] = {1.0f};
  const double handle = ObjectToHandle(object);
  const std::string& model = m_kinds[entry.kind].model;
  const bool called = car ? host->CallEvent("car_TrafficSpawn", {handle, model.c_str(), parked ? 1 : 0, spot.x, spot.y, spot.z}, verdict)
                          : host->CallEvent("character_TrafficSpawn", {handle, model.c_str(), spot.x, spot.y, spot.z}, verdict);
  if (called && verdict[0] <= 0.0f) return;
  const Vec3 along = segment->ends[1]->position - segment->ends[0]->position;
  // The angle is 0 along +z and a quarter turn along +x.
  float heading = std::atan2(along.x, along.z);
  // A car's nose is its -z: on a lane that runs the segment's way it turns half round.
  if (car && segment->RunsForward(lane)) heading += kPi;
  CommandRecord record;
  record.type = kRecordPlaceAt;
  record.position = spawnPointOver(object, spot);
  record.value = heading;
  object->OnCommand(scene, kCommandRecord, &record);
  // Comes after the placing, so the bodies are not enabled at the old position.
  Activate(object);
  network.spawnSegment = segment;
  network.spawnLane = lane;
  if (!car) return;
  if (parked) {
    car->OnCommand(scene, kCommandText, const_cast<char*>("stop"));
    if (CTemplateObject* driver = modelOf(entry.driver)) driver->SetRenderable(false);
    return;
  }
  SeatDriver(scene, entry);
  // The driver needs the road and lane the car stands on to carry on from there.
  if (CCharacter* driver = characterOf(entry.driver)) {
    driver->SetRoadNetwork(&network);
    driver->currentSegment = segment;
    driver->laneIndex = lane;
  }
  const float hour = std::fmod(scene->GetSkyDome()->GetTime(), 24.0f);
  // Lights are on before 8 and after 21; from 19 to 21 about half the cars have them on.
  const bool lights = hour < 8.0f || hour > 21.0f || (hour >= 19.0f && crt::rand() % 100 < 49);
  car->OnCommand(scene, kCommandText, const_cast<char*>(lights ? "Lights 1" : "Lights 0"));
}
