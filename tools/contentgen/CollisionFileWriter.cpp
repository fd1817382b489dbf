/*
 * Serialises convex primitives into one byte string: a file header with the count, then for every
 * primitive its header, its planes and one byte per plane flag. Records are copied as they lie in
 * memory, so their struct layouts and the host's byte order are the format. Nothing pads the
 * flags, so a later primitive can start at an unaligned offset.
 */
#include "CollisionFileWriter.h"

#include <stdexcept>

#include "physics/CollisionFileFormat.h"

namespace contentgen {

namespace {

template <typename Record>
void Append(std::string& bytes, const Record& record) {
  bytes.append(reinterpret_cast<const char*>(&record), sizeof record);
}

void appendPrimitive(std::string& bytes, const ConvexPrimitive& primitive) {
  // Checked before anything is appended, since the header stores one count for both arrays.
  if (primitive.flags.size() != primitive.planes.size()) throw std::invalid_argument("one flag per plane");
  ColPrimitiveHeader header{};
  header.planeCount = static_cast<int32_t>(primitive.planes.size());
  const CBoundingBox& box = primitive.box;
  const float corners[6] = {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z};
  for (int i = 0; i < 3; ++i) {
    header.min[i] = corners[i];
    header.max[i] = corners[3 + i];
  }
  Append(bytes, header);
  for (const CollisionPlane& plane : primitive.planes) Append(bytes, ColPlane{{plane.n.x, plane.n.y, plane.n.z}, plane.d});
  for (bool flag : primitive.flags) bytes.push_back(flag ? 1 : 0);
}

}  // namespace

std::string EncodeCollisionFile(const std::vector<ConvexPrimitive>& primitives) {
  std::string bytes;
  ColFileHeader header{};
  header.primitiveCount = static_cast<int32_t>(primitives.size());
  Append(bytes, header);
  for (const ConvexPrimitive& primitive : primitives) appendPrimitive(bytes, primitive);
  return bytes;
}

ConvexPrimitive BoxPrimitive(const CBoundingBox& box) {
  ConvexPrimitive primitive;
  primitive.box = box;
  // A point p is inside where dot(n, p) >= d: for y from 0 to 50 the pair gives y >= 0 and -y >=
  // -50.
  primitive.planes = {
      {Vec3(0, 1, 0), box.min.y},  {Vec3(0, -1, 0), -box.max.y}, {Vec3(1, 0, 0), box.min.x},
      {Vec3(-1, 0, 0), -box.max.x}, {Vec3(0, 0, 1), box.min.z},  {Vec3(0, 0, -1), -box.max.z},
  };
  primitive.flags.assign(primitive.planes.size(), true);
  return primitive;
}

}  // namespace contentgen
