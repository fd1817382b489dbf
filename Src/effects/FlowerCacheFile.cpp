#include "effects/FlowerCacheFile.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

static_assert(std::endian::native == std::endian::little, "cache fields are copied as they lie in memory");

namespace {

constexpr size_t kPositionBytes = 3 * sizeof(float);
// A centre, a list count and three empty lists.
constexpr size_t kSmallestClusterBytes = kPositionBytes + sizeof(int32_t) * (1 + kFlowerDetailLists);

template <typename T>
void append(std::string& bytes, const T& value) {
  bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void appendPosition(std::string& bytes, const Vec3& p) {
  for (float value : {p.x, p.y, p.z}) append(bytes, value);
}

// Reads front to back; every read is checked against what is left.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

  size_t Left() const { return m_size - m_at; }
  bool I32(int32_t& value) { return Bytes(&value, sizeof value); }
  // A count of items of `itemBytes` each that the rest of the file can hold.
  bool Count(int32_t& count, size_t itemBytes) {
    return I32(count) && count >= 0 && static_cast<size_t>(count) <= Left() / itemBytes;
  }
  bool Position(Vec3& p) {
    float values[3];
    if (!Bytes(values, sizeof values)) return false;
    p = Vec3(values[0], values[1], values[2]);
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
  }
  bool Bytes(void* out, size_t count) {
    if (count > Left()) return false;
    if (count) std::memcpy(out, m_data + m_at, count);
    m_at += count;
    return true;
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_at = 0;
};

bool fail(std::string& reason, const char* why) {
  reason = why;
  return false;
}

bool readPositions(Reader& in, FlowerCache& cache, std::string& reason) {
  int32_t version = 0, count = 0;
  if (!in.I32(version)) return fail(reason, "shorter than its header");
  if (version != kFlowerCacheVersion) return fail(reason, "another version");
  if (!in.Count(count, kPositionBytes)) return fail(reason, "a flower count the file cannot hold");
  cache.positions.resize(static_cast<size_t>(count));
  for (Vec3& p : cache.positions)
    if (!in.Position(p)) return fail(reason, "a position that is not a number");
  return true;
}

bool readList(Reader& in, std::vector<int32_t>& list, size_t flowers, std::string& reason) {
  int32_t count = 0;
  if (!in.Count(count, sizeof(int32_t))) return fail(reason, "a list longer than the file");
  list.resize(static_cast<size_t>(count));
  in.Bytes(list.data(), list.size() * sizeof(int32_t));
  for (int32_t index : list)
    if (index < 0 || static_cast<size_t>(index) >= flowers) return fail(reason, "an index outside the flowers");
  return true;
}

bool readClusters(Reader& in, FlowerCache& cache, std::string& reason) {
  int32_t count = 0;
  if (!in.Count(count, kSmallestClusterBytes)) return fail(reason, "a cluster count the file cannot hold");
  cache.clusters.resize(static_cast<size_t>(count));
  for (FlowerClusterLists& cluster : cache.clusters) {
    int32_t lists = 0;
    if (!in.Position(cluster.centre)) return fail(reason, "a cluster centre that is not a number");
    if (!in.I32(lists) || lists != static_cast<int32_t>(kFlowerDetailLists))
      return fail(reason, "a cluster without three lists");
    for (std::vector<int32_t>& list : cluster.lists)
      if (!readList(in, list, cache.positions.size(), reason)) return false;
  }
  return true;
}

}  // namespace

std::string EncodeFlowerCache(const FlowerCache& cache) {
  std::string bytes;
  append(bytes, kFlowerCacheVersion);
  append(bytes, static_cast<int32_t>(cache.positions.size()));
  for (const Vec3& p : cache.positions) appendPosition(bytes, p);
  append(bytes, static_cast<int32_t>(cache.clusters.size()));
  for (const FlowerClusterLists& cluster : cache.clusters) {
    appendPosition(bytes, cluster.centre);
    append(bytes, static_cast<int32_t>(kFlowerDetailLists));
    for (const std::vector<int32_t>& list : cluster.lists) {
      append(bytes, static_cast<int32_t>(list.size()));
      bytes.append(reinterpret_cast<const char*>(list.data()), list.size() * sizeof(int32_t));
    }
  }
  return bytes;
}

bool DecodeFlowerCache(const uint8_t* data, size_t size, FlowerCache& cache, std::string& reason) {
  Reader in(data, size);
  FlowerCache read;
  if (!readPositions(in, read, reason) || !readClusters(in, read, reason)) return false;
  cache = std::move(read);
  return true;
}
