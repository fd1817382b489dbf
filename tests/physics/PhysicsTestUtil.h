#pragma once
// A scene with one level for rigid bodies in a fresh working directory; the ground the tests
// stand their bodies on; and models and collision files made by the content generator's writers.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "../core/TempDirectory.h"
#include "CollisionFileWriter.h"
#include "core/CBoundingBox.h"
#include "core/CConsole.h"
#include "core/CLevel.h"
#include "core/Matrix4.h"
#include "core/Quaternion.h"
#include "core/qorScene.h"
#include "mesh/ModelFile.h"
#include "mesh/Primitives.h"
#include "models/Taxi.h"
#include "physics/CCar.h"
#include "physics/CCharacter.h"
#include "physics/CGroundPlane.h"
#include "physics/CPhysicsObject.h"
#include "physics/CRigidBody.h"
#include "render/CPMTemplate.h"
#include "script/CScriptSystem.h"
#include "core/ObjectHandle.h"

inline void WriteBytes(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary) << bytes;
}

inline Matrix4 At(float x, float y, float z) {
  Matrix4 m;
  m.Translation(x, y, z);
  return m;
}

inline CBoundingBox Cube(float half, const Vec3& centre = Vec3()) {
  CBoundingBox box;
  box.Set(centre - Vec3(half, half, half), centre + Vec3(half, half, half));
  return box;
}

inline std::string WriteCollisionFile(const std::string& name, const std::vector<ConvexPrimitive>& primitives) {
  WriteBytes(name, contentgen::EncodeCollisionFile(primitives));
  return name;
}

// A collision file of one box primitive for each box.
inline std::string WriteCollisionFile(const std::string& name, const std::vector<CBoundingBox>& boxes) {
  std::vector<ConvexPrimitive> primitives;
  for (const CBoundingBox& box : boxes) primitives.push_back(contentgen::BoxPrimitive(box));
  return WriteCollisionFile(name, primitives);
}

// The model "<name>.pm" of a box, loaded without materials.
inline std::unique_ptr<CPMTemplate> BoxModel(const std::string& name, const CBoundingBox& box) {
  std::vector<uint8_t> bytes = EncodePMFile(contentgen::ToPMModel(contentgen::Box(box.min, box.max), "crate"));
  WriteBytes(name + ".pm", std::string(bytes.begin(), bytes.end()));
  auto model = std::make_unique<CPMTemplate>(name);
  EXPECT_TRUE(model->Load(nullptr, name + ".pm", nullptr, 0, false));
  return model;
}

// Flat ground at y = 0, the level's terrain while it lives.
class TestGround : public CGroundPlane {
 public:
  explicit TestGround(CLevel& level) : CGroundPlane(&level), m_level(level) { level.SetTerrain(this); }
  ~TestGround() override { m_level.SetTerrain(nullptr); }

 private:
  CLevel& m_level;
};

// A physics object on the body a car's chassis has: one sphere for each primitive of its
// collision file.
class Crate : public CPhysicsObject {
 public:
  Crate(const std::string& collisionFile, const Matrix4& pose, float mass = 1.0f)
      : m_collisionFile(collisionFile), m_mass(mass) {
    SetLocalMatrix(pose);
  }
  bool CreateBodies(qorScene*, CLevel* level) override {
    AdoptBody(new CRigidBody(level, m_collisionFile, GetWorldMatrix(), m_mass));
    return true;
  }
  CRigidBody& Body() const { return *GetBodies().front(); }

 private:
  std::string m_collisionFile;
  float m_mass;
};

class PhysicsTest : public InTempDirectory {
 protected:
  // Enters the level as a script's insertion does: initial update, then into the object list.
  template <typename Object>
  Object* Enter(Object* object, bool owned = true) {
    object->InitialUpdate(&scene, level.get());
    level->QueueObject(object, owned);
    level->ProcessPendingObjects(&scene);
    return object;
  }
  // A character standing on the ground at (x, z).
  CCharacter* Character(float x, float z) {
    auto* c = new CCharacter;
    c->SetLocalMatrix(At(x, 40, z));
    return Enter(c);
  }
  // The taxi's files under "models\<name>", made a car's model as a script's ClassForName does.
  void WriteCarModel(const std::string& name) {
    scene.RegisterModelFactory("models\\" + name, CreateCar);
    for (const contentgen::GeneratedFile& file : contentgen::TaxiFiles()) {
      std::string path = file.path;
      size_t at = path.find("models\\taxi");
      if (at != std::string::npos) path.replace(at, 11, "models\\" + name);
      for (char& c : path) c = c == '\\' ? '/' : c;
      WriteFile(path, file.bytes);
    }
  }
  // As the script function InsertObject does.
  CCar* InsertCar(const std::string& model, const Vec3& at) {
    CPMTemplate* modelTemplate = scene.LoadTemplate(model, level.get(), 0, false, true);
    // Thrown, so that the test fails here rather than on a null car.
    if (!modelTemplate) throw std::runtime_error(model + " did not load");
    CSceneObject* made = scene.CreateObjectByModel(model.c_str());
    CCar* car = made ? made->AsCar() : nullptr;
    if (!car) throw std::runtime_error(model + " makes no car");
    car->SetTemplate(modelTemplate);
    car->SetTransform(at, Vec3(1, 1, 1), Quaternion(0, 0, 0, 1));
    Enter(car);
    return car;
  }
  void Remove(CSceneObject* object) {
    level->QueueRemoval(object);
    level->ProcessPendingObjects(&scene);
  }
  // One unpaused frame: the level's step, then every object's update.
  void Frame() {
    level->Update(&scene);
    level->UpdateObjects(&scene);
  }
  // How many times the line stands in the log.
  long Logged(const std::string& line) const {
    const auto& lines = scene.GetConsole()->GetLines();
    return std::count(lines.begin(), lines.end(), line);
  }
  void Lua(const std::string& text) {
    ASSERT_EQ(scene.GetScriptSystem()->RunBuffer(&scene, text.data(), text.size(), nullptr), 0) << text;
  }
  static std::string Handle(const CSceneObject* object) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", ObjectToHandle(object));
    return text;
  }
  // A script's Cmd(object, line), every byte of the line in the script's string.
  void Cmd(const CSceneObject* object, std::string_view line) {
    std::string quoted;
    for (unsigned char byte : line) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\%03u", byte);
      quoted += escape;
    }
    Lua("Cmd(" + Handle(object) + ", \"" + quoted + "\")");
  }
  // Read by every update of the level.
  void Gravity(float g) { scene.GetScriptSystem()->SetGlobalNumber("G_GRAVITY", g); }
  // A level takes ERP and CFM from the scripts' globals when it is made.
  void RemakeLevel() {
    level.reset();
    level = std::make_unique<CLevel>(&scene, "", "physics");
  }

  // A level with the solver settings the game's scripts give cars, so that they settle.
  void RemakeLevelForCars() {
    scene.GetScriptSystem()->SetGlobalNumber("ERP", 0.2f);
    scene.GetScriptSystem()->SetGlobalNumber("CFM", 1e-5f);
    Gravity(-9.81f);
    RemakeLevel();
  }

  qorScene scene;
  std::unique_ptr<CLevel> level = std::make_unique<CLevel>(&scene, "", "physics");
};
