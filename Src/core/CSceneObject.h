#pragma once
// Base of everything the scene updates, renders or addresses by name. The virtual operations
// keep a fixed order; derived classes append theirs after the last one.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/KeptText.h"

class CLevel;
class qorScene;
class CRigidBody;
class CFrustum;
class CTemplateObject;
class CParticleSource;
class CFloorGrid;
class CTextureProjector;
class CCar;
class CCharacter;
class CPhysicsObject;
class CRoadNetwork;
class IDirect3DDevice8;
struct Vec3;
struct HitInfo;
struct SphereContact;
struct CollectedTriangle;

// Class tags for code that must find a class without a type query.
enum SceneObjectKind : int32_t {
  kKindPlain = 0,
  kKindPhysicsObject = 1,
  kKindCharacter = 4,
  kKindTeleport = 5,
  kKindTornado = 6,
  kKindFloorGrid = 7,
  kKindCar = 333,
};

// Command ids of OnCommand.
enum SceneCommandId : int32_t {
  kCommandKey = -3,        // data: pointer to a 32-bit key code (the scene only)
  kCommandText = -1,       // data: a zero-terminated line
  kCommandConsole = 0,     // data: a ConsoleCommand
  kCommandRecord = 1,      // data: a CommandRecord
};

class CSceneObject {
 public:
  // Every object is known to the script handles from construction to destruction.
  CSceneObject();
  CSceneObject(const CSceneObject& other);
  CSceneObject& operator=(const CSceneObject&) = default;

  virtual bool SupportsPauseMode();
  virtual bool SetUpdatable(bool updatable);
  virtual bool SetRenderable(bool renderable);
  virtual ~CSceneObject();
  virtual bool ReleaseDeviceObjects() = 0;
  virtual bool CreateDeviceObjects(IDirect3DDevice8* device, qorScene* scene) = 0;
  virtual void ReservedHook(uintptr_t a, uintptr_t b);
  virtual bool InitialUpdate(qorScene* scene, CLevel* level);
  virtual bool Update(qorScene* scene) = 0;
  virtual int32_t Render(IDirect3DDevice8* device, qorScene* scene) = 0;
  virtual void OnSwitchLevel(qorScene* scene, bool entering);
  virtual int32_t CollideBody(qorScene* scene, CRigidBody* body);
  virtual void CollideSphere(const Vec3& position, const Vec3& motion, float radius,
                             std::vector<SphereContact>& contacts);
  virtual bool OnRemove(qorScene* scene);
  virtual bool IntersectLine(HitInfo& hit, const Vec3& from, const Vec3& to);
  virtual bool ReservedQuery(uintptr_t a, uintptr_t b, uintptr_t c);
  virtual void CollectTriangles(std::vector<CollectedTriangle>& triangles, const CFrustum& volume);
  // Results are ignored by every sender but the scene's own callers.
  virtual bool OnCommand(qorScene* scene, int32_t id, void* data);
  // Turns towards the point, or away from it; only characters turn, every other object stays.
  virtual void FaceTowards(const Vec3& point, bool toward);
  // Type queries: a class answers with itself, every other class with null.
  virtual CRoadNetwork* AsRoadNetwork();
  virtual CSceneObject* AsReservedA();
  virtual CSceneObject* AsModelObject();
  virtual CParticleSource* AsParticleSource();
  virtual CTemplateObject* AsTemplateObject();
  virtual CFloorGrid* AsFloorGrid();
  virtual CTextureProjector* AsTextureProjector();
  virtual CSceneObject* AsPlayer();
  virtual CSceneObject* AsReservedB();
  virtual CCar* AsCar();
  virtual CCharacter* AsCharacter();
  virtual CSceneObject* AsReservedC();
  virtual CSceneObject* AsReservedD();
  virtual CPhysicsObject* AsPhysicsObject();
  virtual CSceneObject* AsSceneObject();

  void SetSupportPauseMode(bool supports);

  bool IsRenderable() const { return m_renderable; }
  bool IsUpdatable() const { return m_updatable; }
  // Written by the model renderer at each draw: false when culled.
  void SetVisible(bool visible) { m_visible = visible; }
  // Renderable and drawn in the last render.
  bool GetVisible() const { return m_renderable && m_visible; }

  CLevel* GetOwnerLevel() const { return m_ownerLevel; }
  void SetOwnerLevel(CLevel* level) { m_ownerLevel = level; }

  const std::string& GetName() const { return m_name; }
  // Keeps the owner level's name map in step.
  void SetName(const std::string& name);

  int32_t GetKind() const { return m_kind; }
  void SetKind(int32_t kind) { m_kind = kind; }

  float GetHealth() const { return m_health; }
  void SetHealth(float health) { m_health = health; }

  // The script properties. "health" is the built-in number and "name" the object's name;
  // a missing entry is created (0, or an empty text) when read.
  bool HasNumber(const std::string& key) const;
  bool HasString(const std::string& key) const;
  float GetNumber(const std::string& key);
  void SetNumber(const std::string& key, float value);
  const std::string& GetString(const std::string& key);
  void SetString(const std::string& key, const std::string& value);
  // Vectors are kept as text in the string properties.
  void SetVector(const std::string& key, float x, float y, float z);
  void GetVector(const std::string& key, float& x, float& y, float& z);

  const std::unordered_map<std::string, float>& GetNumberProperties() const { return m_numbers; }
  const std::unordered_map<std::string, std::string>& GetStringProperties() const { return m_strings; }

 protected:
  // What a class of its own keeps for scripts beside the properties, in the same count.
  void CountKeptText(size_t before, size_t after) { m_kept.Change(before, after); }

 private:
  void FlagOwnerUpdateList();
  // The entry, made and counted when missing.
  float& NumberEntry(const std::string& key);
  std::string& StringEntry(const std::string& key);
  void KeepString(const std::string& key, const std::string& value);

  bool m_renderable = true;
  bool m_updatable = true;
  bool m_visible = true;
  CLevel* m_ownerLevel = nullptr;
  bool m_supportsPauseMode = false;
  std::string m_name;
  float m_health = 100.0f;
  std::unordered_map<std::string, std::string> m_strings;
  std::unordered_map<std::string, float> m_numbers;
  KeptText m_kept;
  int32_t m_kind = kKindPlain;
};
