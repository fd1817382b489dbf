/*
 * Loads a collision file whole into memory, parses it into convex primitives and appends them to
 * the caller's list. ReadCollisionFile opens and closes the file, and Parser steps through the
 * bytes with one offset, m_at, that only moves forward. Parsing stops at the first damage and
 * returns its description, which ends up in the console warning. A file that cannot be opened is
 * reported as missing, without a warning.
 */
#include "physics/CollisionFile.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/CConsole.h"
#include "core/qorScene.h"
#include "physics/CollisionFileFormat.h"
#include "platform/crt/CrtFile.h"

namespace {

bool ReadWholeFile(FILE* file, std::vector<uint8_t>& bytes) {
  if (std::fseek(file, 0, SEEK_END) != 0) return false;
  long size = std::ftell(file);
  if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) return false;
  // An empty file passes here with no bytes; Parse then rejects it as shorter than its header.
  bytes.resize(static_cast<size_t>(size));
  return std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

// Engine units: 10 km. Numbers beyond it are no model's, and carried into the dynamics they
// overflow its arithmetic, which then stops the process.
constexpr float kFarthest = 1e6f;

bool allInWorld(const float* values, int count) {
  for (int i = 0; i < count; ++i) {
    // Negated so that NaN, for which the comparison is false, is rejected as well.
    if (!(std::fabs(values[i]) <= kFarthest)) return false;
  }
  return true;
}

// Walks the bytes; every count is checked against what is left before anything is allocated.
class Parser {
 public:
  explicit Parser(const std::vector<uint8_t>& bytes) : m_bytes(bytes) {}

  // Null when the file is sound, else what is wrong with it.
  const char* Parse(std::vector<ConvexPrimitive>& primitives) {
    ColFileHeader header;
    if (!Take(header)) return "shorter than its header";
    if (header.primitiveCount < 0) return "negative primitive count";
    // Dividing what is left avoids an overflowing product, and the check bounds the reserve below:
    // with 80 bytes left, at most 2 headers of 36 fit.
    if (static_cast<size_t>(header.primitiveCount) > Left() / sizeof(ColPrimitiveHeader)) {
      return "more primitives than the file holds";
    }
    primitives.reserve(static_cast<size_t>(header.primitiveCount));
    for (int32_t i = 0; i < header.primitiveCount; ++i) {
      primitives.emplace_back();
      if (const char* damage = ParsePrimitive(primitives.back())) return damage;
    }
    return nullptr;
  }

 private:
  const char* ParsePrimitive(ConvexPrimitive& primitive) {
    ColPrimitiveHeader header;
    if (!Take(header)) return "truncated primitive";
    if (header.planeCount < 0) return "negative plane count";
    // A plane costs 17 bytes, its flag included, so 50 bytes left allow 2 planes. This also covers
    // the flag loop below, which reads its bytes without a check of its own.
    if (static_cast<size_t>(header.planeCount) > Left() / kColBytesPerPlane) return "more planes than the file holds";
    if (!allInWorld(header.min, 3) || !allInWorld(header.max, 3)) return "a box corner outside the world";
    primitive.box.Set(Vec3(header.min[0], header.min[1], header.min[2]), Vec3(header.max[0], header.max[1], header.max[2]));
    primitive.planes.resize(static_cast<size_t>(header.planeCount));
    for (CollisionPlane& plane : primitive.planes) {
      ColPlane record;
      if (!Take(record)) return "truncated plane";
      if (!allInWorld(record.normal, 3) || !allInWorld(&record.distance, 1)) return "a plane outside the world";
      plane.n = Vec3(record.normal[0], record.normal[1], record.normal[2]);
      plane.d = record.distance;
    }
    primitive.flags.resize(primitive.planes.size());
    for (size_t i = 0; i < primitive.flags.size(); ++i) primitive.flags[i] = m_bytes[m_at++] != 0;
    return nullptr;
  }

  size_t Left() const { return m_bytes.size() - m_at; }

  template <typename Record>
  bool Take(Record& record) {
    if (Left() < sizeof record) return false;
    // Copied rather than cast, since a record may start at an offset that does not suit its
    // alignment.
    std::memcpy(&record, m_bytes.data() + m_at, sizeof record);
    m_at += sizeof record;
    return true;
  }

  const std::vector<uint8_t>& m_bytes;
  size_t m_at = 0;
};

}  // namespace

CollisionFileRead ReadCollisionFile(const std::string& path, std::vector<ConvexPrimitive>& primitives) {
  FILE* file = crt::fopen(path.c_str(), "rb");
  if (!file) return CollisionFileRead::kMissing;
  std::vector<uint8_t> bytes;
  bool read = ReadWholeFile(file, bytes);
  std::fclose(file);
  // Parsed into a list of its own, so a file that proves damaged halfway leaves the caller's
  // primitives untouched.
  std::vector<ConvexPrimitive> parsed;
  // The messages are string literals and outlive the temporary Parser.
  const char* damage = read ? Parser(bytes).Parse(parsed) : "unreadable";
  if (damage) {
    qorScene* scene = qorScene::GetInstance();
    LogMessage(scene ? scene->GetConsole() : nullptr, "Warning: damaged collision file '%s', %s", path.c_str(), damage);
    return CollisionFileRead::kDamaged;
  }
  primitives.insert(primitives.end(), std::make_move_iterator(parsed.begin()), std::make_move_iterator(parsed.end()));
  return CollisionFileRead::kRead;
}
