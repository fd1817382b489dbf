#pragma once
// The flower cache (".gcf"), written after the flowers of a level are grown and read back on
// later loads. Little-endian 32-bit integers and floats, with N flowers and C clusters:
//
//   0          i32 version, 1
//   4          i32 N, then N positions of three f32
//   8 + 12 N   i32 C, then C clusters, each: three f32 centre, i32 list count (3), then per
//              list i32 m and m i32 indices into the positions
//
// What each flower looks like is not stored: it is drawn anew at every load.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Vec3.h"

constexpr int32_t kFlowerCacheVersion = 1;
constexpr size_t kFlowerDetailLists = 3;
// Far more than the grass of any level: a larger file is no cache and is not read into memory.
constexpr size_t kFlowerCacheMaxFileSize = 256u << 20;

struct FlowerClusterLists {
  Vec3 centre;
  // Flower indices; list 0 is drawn farthest, list 2 only near.
  std::array<std::vector<int32_t>, kFlowerDetailLists> lists;
};

struct FlowerCache {
  std::vector<Vec3> positions;
  std::vector<FlowerClusterLists> clusters;
};

std::string EncodeFlowerCache(const FlowerCache& cache);

// False for bytes that are no whole cache: another version, counts the bytes cannot hold, a list
// count other than 3, an index outside the positions, a value that is not a finite number.
// Bytes after the last cluster are no part of the cache. `reason` says what was wrong.
bool DecodeFlowerCache(const uint8_t* data, size_t size, FlowerCache& cache, std::string& reason);
