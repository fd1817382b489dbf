// The flower cache: its bytes, what is refused on reading, and how the manager grows the
// flowers again when its cache is missing or damaged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

#include "FlowerFixture.h"
#include "effects/FlowerCacheFile.h"

namespace {

// Two flowers in one cluster: none far, flower 1 at middle distance, flower 0 near.
CacheBytes twoFlowers() {
  // The order is version, flower count, positions, cluster count, then for each cluster its
  // centre, the number of lists, and each list as a length followed by flower indices. The last
  // five numbers read: list 0 is empty, list 1 has one entry, flower 1, and list 2 has one entry,
  // flower 0.
  return CacheBytes().I32(1).I32(2).Position(1, 2, 3).Position(4, 5, 6).I32(1).Position(1, 2, 3).I32(3)
      .I32(0).I32(1).I32(1).I32(1).I32(0);
}

bool decodes(const std::string& bytes, FlowerCache& cache) {
  // The decoder's reason is dropped, as these tests ask only whether the bytes are accepted.
  std::string reason;
  return DecodeFlowerCache(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), cache, reason);
}

bool decodes(const std::string& bytes) {
  FlowerCache cache;
  return decodes(bytes, cache);
}

// These values fill a float's place completely, so the decoder has to examine the number itself; a
// check of lengths would let them through.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInfinity = std::numeric_limits<float>::infinity();

// Caches that are no cache, each with what is wrong.
const struct {
  // Names the entry in a failure message, as the bytes themselves would say little.
  const char* what;
  std::string bytes;
} kDamaged[] = {
    {"empty", ""},
    {"version 2", CacheBytes().I32(2).I32(0).I32(0).Bytes()},
    {"a negative flower count", CacheBytes().I32(1).I32(-1).I32(0).Bytes()},
    {"2^30 flowers", CacheBytes().I32(1).I32(1 << 30).Position(0, 0, 0).I32(0).Bytes()},
    {"positions cut short", CacheBytes().I32(1).I32(3).Position(0, 0, 0).Position(1, 1, 1).Bytes()},
    {"no cluster count", CacheBytes().I32(1).I32(1).Position(0, 0, 0).Bytes()},
    {"2^30 clusters", CacheBytes().I32(1).I32(0).I32(1 << 30).Bytes()},
    {"five lists", CacheBytes().I32(1).I32(1).Position(0, 0, 0).I32(1).Position(0, 0, 0).I32(5)
                       .I32(0).I32(0).I32(0).I32(0).I32(1).I32(0).Bytes()},
    {"two lists", CacheBytes().I32(1).I32(1).Position(0, 0, 0).I32(1).Position(0, 0, 0).I32(2).I32(0).I32(1)
                      .I32(0).Bytes()},
    {"a list of 2^30", CacheBytes().I32(1).I32(1).Position(0, 0, 0).I32(1).Position(0, 0, 0).I32(3).I32(1 << 30)
                           .I32(0).I32(0).Bytes()},
    {"index N", CacheBytes().I32(1).I32(2).Position(0, 0, 0).Position(1, 1, 1).I32(1).Position(0, 0, 0).I32(3)
                    .I32(0).I32(0).I32(1).I32(2).Bytes()},
    {"index -1", CacheBytes().I32(1).I32(2).Position(0, 0, 0).Position(1, 1, 1).I32(1).Position(0, 0, 0).I32(3)
                     .I32(1).I32(-1).I32(0).I32(0).Bytes()},
    {"a position not a number", CacheBytes().I32(1).I32(1).Position(0, kNaN, 0).I32(0).Bytes()},
    {"a centre at infinity", CacheBytes().I32(1).I32(0).I32(1).Position(kInfinity, 0, 0).I32(3).I32(0).I32(0)
                                 .I32(0).Bytes()},
};

TEST(FlowerCacheFile, TwoFlowersInOneClusterAreTheseBytesBothWays) {
  FlowerCache cache;
  cache.positions = {Vec3(1, 2, 3), Vec3(4, 5, 6)};
  cache.clusters.resize(1);
  cache.clusters[0].centre = Vec3(1, 2, 3);
  // The lists run from far to near and hold indices into positions, so {1} means the flower at (4,
  // 5, 6).
  cache.clusters[0].lists = {std::vector<int32_t>{}, {1}, {0}};
  EXPECT_EQ(EncodeFlowerCache(cache), twoFlowers().Bytes());

  FlowerCache read;
  ASSERT_TRUE(decodes(twoFlowers().Bytes() + "tail", read));  // what follows the clusters is no part
  EXPECT_EQ(read.positions, cache.positions);
  ASSERT_EQ(read.clusters.size(), 1u);
  EXPECT_EQ(read.clusters[0].centre, Vec3(1, 2, 3));
  EXPECT_EQ(read.clusters[0].lists, cache.clusters[0].lists);
}

TEST(FlowerCacheFile, EveryCutOfACacheAndEveryDamagedCacheIsRefused) {
  const std::string whole = twoFlowers().Bytes();
  // The loop stops one byte short of the whole, which is the first length that decodes.
  for (size_t size = 0; size < whole.size(); ++size) EXPECT_FALSE(decodes(whole.substr(0, size))) << size;
  for (const auto& damaged : kDamaged) EXPECT_FALSE(decodes(damaged.bytes)) << damaged.what;
}

using FlowerCache_ = FlowerScene;

TEST_F(FlowerCache_, TheFirstLoadGrowsAndSavesTheSecondReadsTheSamePlacesWithNewLooks) {
  terrain.AddSquare(0, 0, 400, 400, 0, terrain.AddMaterial("grass"));
  CFlowerManager* first = Remake();
  // The counts expected here and below fit one flower per 256 square units: 400 * 400 / 256 is
  // 625, and 100 * 100 / 256 is 39 after rounding down.
  ASSERT_EQ(first->GetFlowers().size(), 625u);
  ASSERT_TRUE(std::filesystem::exists("arena.gcf"));
  // Flowers and clusters are copied, so the comparison does not depend on the first manager once
  // Remake has made another.
  const std::vector<FlowerRecord> grown = first->GetFlowers();
  std::vector<FlowerClusterLists> clusters(first->GetClusters().begin(), first->GetClusters().end());
  EXPECT_EQ(Count("There are [" + std::to_string(clusters.size()) + "] flower clusters"), 1);

  // The terrain changes; the cache is not checked against it.
  terrain.faces.clear();
  CFlowerManager* second = Remake();
  ASSERT_EQ(second->GetFlowers().size(), grown.size());
  size_t sameLooks = 0;
  for (size_t i = 0; i < grown.size(); ++i) {
    const FlowerRecord& read = second->GetFlowers()[i];
    EXPECT_EQ(read.position, grown[i].position);
    // Mesh, sine and scale are not in the file and are drawn anew at each load. A few flowers may
    // get the same looks by chance, so up to four matches are allowed.
    sameLooks += read.mesh == grown[i].mesh && read.sine == grown[i].sine && read.scale == grown[i].scale;
  }
  EXPECT_LT(sameLooks, 5u);
  ASSERT_EQ(second->GetClusters().size(), clusters.size());
  for (size_t k = 0; k < clusters.size(); ++k) {
    EXPECT_EQ(second->GetClusters()[k].centre, clusters[k].centre);
    EXPECT_EQ(second->GetClusters()[k].lists, clusters[k].lists);
  }
}

TEST_F(FlowerCache_, ADamagedCacheIsRefusedWithALineAndTheFlowersGrowAndAreSavedAgain) {
  terrain.AddSquare(0, 0, 100, 100, 0, terrain.AddMaterial("grass"));
  for (const auto& damaged : kDamaged) {
    // This overwrites the good cache that the previous round saved; without it the next Remake
    // would read that one and refuse nothing.
    WriteFile("arena.gcf", damaged.bytes);
    CFlowerManager* manager = Remake();
    EXPECT_EQ(manager->GetFlowers().size(), 39u) << damaged.what;
    // The file now decodes, so the damaged bytes were replaced by a fresh save.
    EXPECT_TRUE(decodes(ReadFile("arena.gcf"))) << damaged.what;
  }
  long refused = 0;
  // The reason in the brackets differs from case to case, so only the start of the line is
  // compared. The log gathers the lines of all rounds, and each damaged cache must have added
  // exactly one.
  for (const std::string& line : Log()) refused += line.starts_with("Flower cache arena.gcf is damaged (");
  EXPECT_EQ(refused, long(std::size(kDamaged)));
}

TEST_F(FlowerCache_, WithoutTheSettingTheLevelHasNoFlowersAndWritesNoCache) {
  terrain.AddSquare(0, 0, 100, 100, 0, terrain.AddMaterial("grass"));
  // The setting must change before Remake, because the flowers are grown or read while the manager
  // loads.
  scene->SetSetting("DrawFlowers", "");
  CFlowerManager* manager = Remake();
  EXPECT_TRUE(manager->GetFlowers().empty());
  EXPECT_FALSE(std::filesystem::exists("arena.gcf"));
  EXPECT_EQ(Count("There are [0] flower clusters"), 1);
}

TEST_F(FlowerCache_, ASaveThatCannotReplaceTheFileLeavesNothingBehind) {
  terrain.AddSquare(0, 0, 100, 100, 0, terrain.AddMaterial("grass"));
  // A directory under the cache's name can neither be read as a cache nor be replaced by a file,
  // so the flowers grow and the save then fails.
  std::filesystem::create_directory("arena.gcf");
  auto entries = [] {
    std::vector<std::filesystem::path> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) names.push_back(entry.path().filename());
    // A directory iterator promises no order, so the names are sorted to make two listings
    // comparable.
    std::sort(names.begin(), names.end());
    return names;
  };
  // The listing is taken after the directory is made, so a difference later can only come from the
  // load and its failed save, such as a temporary file left over.
  const std::vector<std::filesystem::path> before = entries();
  CFlowerManager* manager = Remake();
  EXPECT_EQ(manager->GetFlowers().size(), 39u);
  EXPECT_EQ(Count("Flower cache arena.gcf could not be written"), 1);
  EXPECT_EQ(entries(), before);
}

TEST(FlowerCacheName, TheLevelNameUpToItsLastDotWithGcfInLowerCase) {
  const struct {
    const char* level;
    // A name without a dot just gains the ending, "a.b.C" loses only what follows its last dot,
    // and the lower case reaches the folder part as well.
    const char* cache;
  } cases[] = {{"arena", "arena.gcf"}, {"Levels\\Forest.lvl", "levels\\forest.gcf"}, {"a.b.C", "a.b.gcf"}};
  for (const auto& c : cases) EXPECT_EQ(CFlowerManager::CacheFileName(c.level), c.cache);
}

}  // namespace
