#pragma once
// A car that drives itself towards the points scripts, characters and the traffic give it: a
// chassis body from the model's collision file, hinged doors, hood, boot and light covers as
// child parts, and four wheels on sphere bodies held by hinge-2 joints whose motors drive and
// steer it. It answers text lines, console words and records; characters get in and out
// through its seats.
#include <ode/ode.h>

#include <memory>
#include <string>
#include <vector>

#include "physics/CCarPart.h"
#include "physics/CarTuning.h"

struct CommandRecord;
struct ConsoleCommand;
struct DecalFootprint;
class CDecalShadow;

class CCar : public CCarPart {
 public:
  // Wheel indices, also of the joints and rest points.
  enum : int { kRearLeft = 0, kRearRight = 1, kFrontLeft = 2, kFrontRight = 3, kWheels = 4 };
  // Who drives: the player (the chase camera), nobody (motors off), or the car towards its target.
  enum : int32_t { kModePlayer = 0, kModeMotorsOff = 1, kModeTarget = 2 };

  CCar();
  ~CCar() override;

  bool SetUpdatable(bool updatable) override;
  bool SetRenderable(bool renderable) override;
  bool CreateDeviceObjects(IDirect3DDevice8* device, qorScene* scene) override;
  bool InitialUpdate(qorScene* scene, CLevel* level) override;
  bool Update(qorScene* scene) override;
  int32_t Render(IDirect3DDevice8* device, qorScene* scene) override;
  bool OnCommand(qorScene* scene, int32_t id, void* data) override;
  // The parts leave the level with the car.
  bool OnRemove(qorScene* scene) override;
  CCar* AsCar() override { return this; }
  // The exits in world space come from the car's own points; every other helper from the model.
  bool GetHelper(const char* name, Vec3& position, bool local) override;
  // In the place of the plain body: the chassis, the parts, the wheels and their joints.
  bool CreateBodies(qorScene* scene, CLevel* level) override;

  // --- Seats and passengers: not owned; a character that is gone reads as nobody.
  CSceneObject* GetDriver() const { return m_driver.Get(); }
  // The old driver becomes the previous one when it differs.
  void SetDriver(CSceneObject* driver);
  CSceneObject* GetPreviousDriver() const { return m_previousDriver.Get(); }
  CSceneObject* GetPassenger() const { return m_passenger.Get(); }
  void SetPassenger(CSceneObject* passenger) { m_passenger = passenger; }
  bool GetSeatHelper(const char* name, Vec3& position, bool local) { return GetHelper(name, position, local); }
  // The first part of that kind (doors, hood, boot, the body), or null.
  CCarPart* FindPart(int32_t kind) const;

  // --- Engine, siren, horn, target.
  void StartEngine(qorScene* scene);
  void StopEngine(qorScene* scene);
  void SetSiren(qorScene* scene, bool on);
  void Horn(qorScene* scene);
  void SetAlarm(bool on, bool immediately);
  bool HasPassedTarget() const { return m_passedTarget; }
  void ResetTarget(bool passed);
  float UpdateTargetDistance();
  void DriveTo(const Vec3& point);
  // Where to drive, leaving the speed and the mode as they are.
  void SetTargetPoint(const Vec3& point) { m_targetPoint = point; }
  void SetTargetSpeed(float speed);
  void CloseAllParts();
  void SetPartsLocked(bool locked);
  void Restore();
  void Explode(qorScene* scene);
  void BreakGlass(qorScene* scene, const Vec3& point);
  void Spawn(qorScene* scene, const Vec3& position, float angle);

  // --- Driving.
  void ApplyDrive(qorScene* scene, int32_t mode);
  void ApplySteering(qorScene* scene);
  void SetSteer(qorScene* scene, float angle);
  void SteerBy(qorScene* scene, float delta);
  void DriveByPlayer(qorScene* scene);
  void SetSkidding(qorScene* scene, bool on);
  void FlattenWheel(int index);

  // --- What tests, characters and the traffic read.
  CRigidBody* GetChassis() const { return GetBodies().empty() ? nullptr : GetBodies().front(); }
  // Null for a car built without four wheels, or for a wheel that is gone.
  CCarPart* GetWheel(int index) const;
  CRigidBody* GetWheelBody(int index) const;
  dJointID GetJoint(int index) const { return m_joints[index]; }
  bool HasWheels() const { return m_hasWheels; }
  // How far the origin stands above the lowest wheel's bottom when the car spawns (the wheels
  // hang their drop below their anchors); a car without wheels, above its chassis' bottom.
  float GetHeightOverWheels() const { return m_heightOverWheels; }
  const CarTuning& GetTuning() const { return m_tuning; }
  const std::string& GetEngineSound() const { return m_tuning.engineSound; }
  const Vec3& GetWheelRest(int index) const { return m_wheelRest[index]; }
  const Vec3& GetTargetPoint() const { return m_targetPoint; }
  float GetSpeed() const { return m_speed; }
  float GetSteer() const { return m_steer; }
  float GetTargetSpeed() const { return m_targetSpeed; }
  float GetWheelSpeed() const { return m_wheelSpeed; }
  float GetDriveForce() const { return m_driveForce; }
  int32_t GetMode() const { return m_mode; }
  bool IsPlayerControlled() const { return m_playerControlled; }
  bool IsEngineRunning() const { return m_engineRunning; }
  bool IsSkidding() const { return m_skidding; }
  bool GetHandbrake() const { return m_handbrake; }
  bool HasSirens() const { return m_hasSirens; }
  bool IsSirenOn() const { return m_sirenOn; }
  int32_t GetCarNumber() const { return m_carNumber; }
  const char* GetArmingCode() const { return m_securityCodes[0]; }
  const char* GetDisarmingCode() const { return m_securityCodes[1]; }
  const std::vector<CCarPart*> GetParts() const;
  // The model's file title ("taxi"), which the console words name the car by.
  std::string GetTitle() const;

  // The process-wide count of cars made, which numbers them.
  static int32_t GetCarCounter();

 private:
  friend class CarTestAccess;

  void InitSecurityCode();
  void SetDefaults();
  void RunCarSettings(qorScene* scene);
  void BuildChassis(CLevel* level);
  // Hinged parts and wheel parts from the model's helpers; the number of distinct wheels made.
  int BuildParts(qorScene* scene, CLevel* level);
  CCarPart* AddHingedPart(qorScene* scene, CLevel* level, const Vec3& at, const char* suffix, float openAngle,
                          int32_t kind);
  void AddWheelPart(qorScene* scene, CLevel* level, int index, const Vec3& helper);
  void BuildWheelBodies(CLevel* level);
  void BuildJoints(CLevel* level);
  void MeasureHeightOverWheels();
  void PlaceExits();

  // Text lines, console words and records.
  bool OnText(qorScene* scene, const char* line);
  bool OnConsole(qorScene* scene, const ConsoleCommand& command);
  bool OnRecord(qorScene* scene, CommandRecord& record);
  CCarPart* DoorNamed(const char* name) const;
  void Stop();
  void StartCameraSwing(int words, const float* values);

  // The frame, in its order.
  void Wake(qorScene* scene);
  void RunAlarm(qorScene* scene);
  void SetWheelFriction(qorScene* scene);
  void UpdateWreck(qorScene* scene);
  void UpdateAlive(qorScene* scene);
  void PlaceWheels();
  void DriveByComputer(qorScene* scene);
  void DriveAsPlayer(qorScene* scene, bool& anySkid);
  void SteerToTarget(qorScene* scene);
  void TestSkid(qorScene* scene, int wheel, bool& anySkid);
  void UpdateSkidSound(qorScene* scene, bool anySkid);
  bool BrakeLightsOn(qorScene* scene) const;
  void CopyStateToParts(qorScene* scene, bool brakeLights);
  void FlyAsDebris(qorScene* scene, CCarPart* part);

  // ApplyDrive's steps.
  void UpdateEngineSound(qorScene* scene);
  void StreamEngineSound(qorScene* scene);
  void PushWheelsDown();
  void DriveMotors(qorScene* scene, int32_t mode);

  // The chase camera's steps.
  Vec3 CameraLookPoint();
  void MoveCameraAngles(qorScene* scene);
  Vec3 PullIn(qorScene* scene, const Vec3& look, const Vec3& eye);

  Vec3 FrontPoint() const;
  Vec3 UpAxis() const;
  bool WheelOnGround(int index) const;
  bool ActionHeld(qorScene* scene, char action) const;
  void UpdateShadows(qorScene* scene);
  // A destroyed car's number goes to the next car, which finds its materials in the level: the
  // level cannot let go of a material.
  static int32_t TakeDecalNumber();
  static void ReturnDecalNumber(int32_t number);

  CarTuning m_tuning;
  float m_steer = 0.0f;
  float m_targetSpeed = 0.0f;
  float m_wheelSpeed = 0.0f;
  float m_forceTarget = 0.0f, m_driveForce = 0.0f;
  float m_lastCameraDistance = 0.0f;
  float m_cameraYaw = 0.0f, m_cameraPitch = 0.0f;
  float m_driverlessTime = 0.0f;
  Vec3 m_previousVelocity;
  float m_targetDistance = 0.0f;
  ObjectLink m_driver, m_previousDriver, m_passenger;
  int32_t m_carNumber = 0;
  dJointID m_joints[kWheels] = {};
  ObjectLink m_wheels[kWheels];
  Vec3 m_wheelRest[kWheels];
  Vec3 m_startPoint;
  float m_speed = 0.0f;
  Vec3 m_velocityDirection;
  bool m_headlightsOn = false, m_engineRunning = false, m_handbrake = false, m_sirenOn = false;
  bool m_passedTarget = false, m_hasSirens = false, m_skidding = false;
  bool m_playerControlled = false;
  bool m_hasWheels = false;
  float m_heightOverWheels = 0.0f;
  bool m_lockToSurface = false;
  Vec3 m_driverExit, m_passengerExit;
  float m_stunTime = 0.0f;
  bool m_stunOnTouch = true;
  int32_t m_alarmCountdown = 0;
  float m_alarmTime = 0.0f;
  char m_securityCodes[2][6] = {};
  float m_frontOffset = 0.0f;
  float m_wobble = 0.0f;
  Vec3 m_cameraPosition;
  int32_t m_mode = kModeTarget;
  bool m_cameraAnimating = false;
  float m_cameraTimer = 0.0f, m_cameraDuration = 0.0f;
  float m_cameraYaw0 = 0.0f, m_cameraYaw1 = 0.0f, m_cameraPitch0 = 0.0f, m_cameraPitch1 = 0.0f;
  float m_cameraIdle = 0.0f;
  bool m_rightButtonWasHeld = false;
  Vec3 m_targetPoint, m_targetDirection;
  std::vector<ObjectLink> m_parts;
  float m_skidGain = 0.0f;
  float m_sirenTimer = 0.0f, m_sirenPitch = 0.7f, m_enginePitch = 0.4f;
  float m_security = 0.0f;
  std::unique_ptr<DecalFootprint> m_coneFootprint, m_shadowFootprint;
  std::unique_ptr<CDecalShadow> m_lightCone, m_carShadow;
  int32_t m_decalNumber = -1;  // names the decals' level materials; taken once, so a reset finds them
};

// The engine's pitch at a horizontal chassis speed: four gears over the car's top speed.
float GearPitch(float speed, float maxSpeed, bool slowing);

// The model factory's callback: a new object, or null when memory runs out.
CSceneObject* CreateCar();
