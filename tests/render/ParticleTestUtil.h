#pragma once
// A scene with a current level in a fresh working directory, with writers of ".psf" files and
// sprite pictures, and a reader of the queued transparent triangles.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "../core/SceneTestUtil.h"
#include "core/CLevel.h"
#include "core/StreamFile.h"
#include "core/WriteTGA24.h"
#include "render/CParticleSource.h"
#include "render/ParticleDefinition.h"
#include "script/CScriptSystem.h"

// Straight up at 40 units a second, 10 wide and 20 high, for 200 units: no spread, turn or fade,
// and no emission of its own.
inline ParticleDefinition Straight() {
  ParticleDefinition d;
  d.spread = 0;
  d.speedMin = d.speedMax = 40;
  d.widthMin = d.widthMax = 10;
  d.heightMin = d.heightMax = 20;
  d.rotationRange = 0;
  d.fade = ParticleDefinition::kFadeNone;
  d.maxDistance = 200;
  d.particlesPerSecond = 0;
  return d;
}

class ParticleTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    FileArchivesReset();
    MakeScene();
    ASSERT_TRUE(scene->LoadEmptyLevel("arena"));
    ASSERT_TRUE(scene->SwitchLevel("arena"));
    level = scene->GetLevel();
  }
  void TearDown() override {
    SceneTest::TearDown();
    FileArchivesReset();
  }

  // Definitions are cached by path for the run: every test names its own files.
  std::string Path(const std::string& name) const {
    return std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" + name + ".psf";
  }
  std::string WritePsf(const std::string& name, const ParticleDefinition& definition, size_t bytes = 332) {
    std::string path = Path(name);
    WriteFile(path, EncodeParticleDefinition(definition).substr(0, bytes));
    return path;
  }

  // A white 4 x 4 32-bit picture, opaque, or with its left two columns clear.
  static void WriteSprite(const std::string& path, bool leftHalfClear = false) {
    uint32_t texels[16];
    for (int texel = 0; texel < 16; ++texel) texels[texel] = leftHalfClear && texel % 4 < 2 ? 0x00FFFFFFu : 0xFFFFFFFFu;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_EQ(WriteTGA32(path.c_str(), 4, 4, texels), 1) << path;
  }

  // A source started from the definition, owned by the level.
  CParticleSource* Source(const ParticleDefinition& definition, const std::string& name = "source") {
    auto* source = new CParticleSource();
    EXPECT_TRUE(source->Start(scene.get(), WritePsf(name, definition)));
    scene->AddObjectToLevel(source, level, true);
    level->ProcessPendingObjects(scene.get());
    return source;
  }

  int32_t Lua(const std::string& text) {
    return scene->GetScriptSystem()->RunBuffer(scene.get(), text.data(), text.size(), nullptr);
  }

  bool InLevel(const CSceneObject* object) const {
    for (const CLevel::ObjectEntry& entry : level->GetObjects())
      if (entry.object == object) return true;
    return false;
  }

  CLevel* level = nullptr;
};
