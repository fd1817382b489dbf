// Getting into and out of cars, and the road network a character walks or drives along.
#include "core/CommandRecord.h"
#include "core/qorScene.h"
#include "physics/CCar.h"
#include "physics/CCharacter.h"
#include "physics/CRigidBody.h"
#include "physics/CRoadNetwork.h"
#include "render/CPMTemplate.h"

CRoadNetwork* CCharacter::GetRoadNetwork() const {
  CSceneObject* network = m_roadNetwork.Get();
  return network ? network->AsRoadNetwork() : nullptr;
}

// Dropping the network clears the whole route. Switching to another network clears only
// nextSegment, so EnterVehicle keeps a currentSegment the character already has.
void CCharacter::SetRoadNetwork(CRoadNetwork* network) {
  m_roadNetwork = network;
  nextSegment = nullptr;
  if (!network) currentSegment = targetSegment = nullptr;
}

// Both refusals come before anything is changed, so a failed call leaves character and car as they
// were. A seat index other than kSeatDriver counts as the passenger seat.
bool CCharacter::EnterVehicle(qorScene*, CCar* car, CRoadNetwork* network, int32_t seatIndex) {
  if (!car) return false;
  const bool driver = seatIndex == kSeatDriver;
  if (driver ? car->GetDriver() : car->GetPassenger()) return false;
  Vec3 at;
  car->GetSeatHelper(driver ? "Driver" : "Passenger", at, true);
  SetParent(car);
  Matrix4 local;
  local.Scaling(seatScale, seatScale, seatScale);
  local.SetTranslation(at);
  SetLocalMatrix(local);
  CPMTemplate* model = GetTemplate();
  // A driver starts at -1 and falls through to "driver"; a passenger gets there only when the
  // model lacks "passenger".
  int32_t animation = model && !driver ? model->FindAnimation("passenger") : -1;
  if (animation < 0 && model) animation = model->FindAnimation("driver");
  SetAnimation(animation);
  SetFrame(0.0f);
  EnableClipDistance(true);
  GetConstraintParticles().Enable(false);
  attackRange = attackRangeReset;
  closeAttackRange = closeAttackRangeReset;
  attitude = savedAttitude;
  SetHealth(100.0f);
  m_vehicle = car;
  seat = seatIndex;
  SetRenderable(true);
  SetUpdatable(true);
  if (network) {
    SetRoadNetwork(network);
    if (!currentSegment) {
      Vec3 nearest;
      network->FindNearestSegment(car->GetWorldMatrix().GetTranslation(), nearest, currentSegment);
    }
  }
  if (driver) car->SetDriver(this); else car->SetPassenger(this);
  DisableBodies();
  return true;
}

// A request takes several calls to finish: the method answers false until the character is out,
// and leaveTimer and the door's state carry the progress between calls.
bool CCharacter::LeaveVehicle(qorScene* scene) {
  CCar* car = GetVehicle();
  if (!car) {
    leaveRequest = false;
    return false;
  }
  if (!leaveRequest) return false;
  const bool driver = seat == kSeatDriver;
  if (driver) car->OnCommand(scene, kCommandText, const_cast<char*>("stop"));
  CRigidBody* chassis = car->GetChassis();
  // The velocity is in physics units, so the car must be slower than 100 engine units per second.
  if (chassis && chassis->GetLinearVelocity().Length() >= 1.0f) return false;
  CCarPart* door = car->FindPart(driver ? CCarPart::kLeftDoor : CCarPart::kRightDoor);
  // A shut door is latched and would never swing open.
  if (door) {
    door->partState.latched = false;
    door->partState.StartOpening(scene, door);
  }
  Vec3 out = car->GetWorldMatrix().GetTranslation();
  car->GetSeatHelper(driver ? "Driver_outpt" : "Passenger_outpt", out, false);
  if (closeDoorAfterLeaving) m_doorToClose = door;
  // The timer is held at zero until the door starts to open, so the wait of over a second counts
  // from there. With steps of 0.4 s the sums are 0.4, 0.8 and 1.2, and the third call lets the
  // character out.
  if (door && door->partState.IsNotYetOpen()) {
    leaveTimer = 0.0f;
    return false;
  }
  leaveTimer += scene->GetDT();
  if (leaveTimer <= 1.0f) return false;
  if (driver) car->SetDriver(nullptr); else car->SetPassenger(nullptr);
  SetParent(nullptr);
  m_vehicle = ObjectLink();
  EnableBodies();
  Spawn(scene, out + Vec3(0.0f, 50.0f, 0.0f), 0.0f);
  if (driver) {
    SetState(kWalk);
  } else {
    FaceTowards(car->GetWorldMatrix().GetTranslation(), false);
    SetState(kRun);
  }
  // The car has moved since the character got in, so the segment is looked up again at the new
  // position.
  if (CRoadNetwork* network = GetRoadNetwork()) {
    Vec3 nearest;
    network->FindNearestSegment(GetPosition(), nearest, currentSegment);
    nextSegment = nullptr;
  }
  if (closeDoorAfterLeaving && door) m_doorCloseTimer = 0.0f;
  leaveRequest = false;
  leaveTimer = 0.0f;
  return true;
}
