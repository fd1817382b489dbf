#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "SceneObjectTestUtil.h"
#include "SceneTestUtil.h"
#include "core/CLevel.h"

namespace {

constexpr size_t kMegabyte = size_t(1) << 20;
// As a level's meshes, pictures and physics hold it: in blocks the heap serves itself.
constexpr size_t kLevelMegabytes = 160;

long ResidentMegabytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE) / long(kMegabyte);
}

class HeldMemory : public RecordingObject {
 public:
  HeldMemory() {
    for (size_t i = 0; i < kLevelMegabytes; ++i) {
      m_blocks.push_back(std::make_unique<char[]>(kMegabyte));
      std::memset(m_blocks.back().get(), 1, kMegabyte);
    }
  }

 private:
  std::vector<std::unique_ptr<char[]>> m_blocks;
};

class LevelMemoryTest : public SceneTest {
 protected:
  // Enters the level with an object of its own that holds memory, goes back to "menu" and unloads
  // it, as the game returns from an arena.
  void PlayAndUnload(const char* name) {
    ASSERT_TRUE(scene->LoadEmptyLevel(name));
    CLevel* level = scene->FindLevel(name);
    scene->AddObjectToLevel(new HeldMemory, level, true);
    ASSERT_TRUE(scene->SwitchLevel(name));
    ASSERT_TRUE(scene->SwitchLevel("menu"));
    ASSERT_TRUE(scene->UnloadLevel(name));
  }
};

// The device keeps the heap's free pages while frames run; after an arena has gone, what its
// objects held goes back to the system, whichever arenas come after.
TEST_F(LevelMemoryTest, AnUnloadedLevelLeavesNoMemoryResident) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's allocator holds freed memory back on purpose";
#endif
  MakeScene();
  ASSERT_TRUE(scene->LoadEmptyLevel("menu"));
  ASSERT_TRUE(scene->SwitchLevel("menu"));
  MakeDevice();
  const long before = ResidentMegabytes();
  for (const char* level : {"a", "b", "a"}) {
    PlayAndUnload(level);
    EXPECT_LT(ResidentMegabytes() - before, long(kLevelMegabytes) / 4) << "after level " << level;
  }
}

}  // namespace
