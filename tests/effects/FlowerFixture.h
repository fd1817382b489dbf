#pragma once
// A scene whose current level "arena" carries a grass terrain, with "DrawFlowers" on, and the
// bytes of flower caches written field by field.
#include <cstdint>
#include <cstring>
#include <string>

#include "EffectsFixture.h"
#include "FlowerTerrain.h"
#include "effects/CFlowerManager.h"

class FlowerScene : public EffectsScene {
 protected:
  void SetUp() override {
    EffectsScene::SetUp();
    scene->SetSetting("DrawFlowers", "1");
    level->SetTerrain(&terrain);
  }
  void TearDown() override {
    level->SetTerrain(nullptr);
    EffectsScene::TearDown();
  }

  // The scene's manager made again, as at every creation of the device objects.
  CFlowerManager* Remake() {
    EXPECT_TRUE(scene->CreateDeviceObjectsAll());
    return scene->GetFlowerManager();
  }

  FlowerTerrain terrain;
};

// Little-endian fields appended one by one.
class CacheBytes {
 public:
  CacheBytes& I32(int32_t value) { return Append(&value, 4); }
  CacheBytes& F32(float value) { return Append(&value, 4); }
  CacheBytes& Position(float x, float y, float z) { return F32(x).F32(y).F32(z); }
  const std::string& Bytes() const { return m_bytes; }

 private:
  CacheBytes& Append(const void* value, size_t size) {
    m_bytes.append(static_cast<const char*>(value), size);
    return *this;
  }
  std::string m_bytes;
};
