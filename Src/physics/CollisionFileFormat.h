#pragma once
// The records of a .col collision file, read by the rigid bodies and the tree collider and
// written by the content generator: little-endian, packed, engine units in the model's frame.
// After the file header come the primitives, each as its header, its planes, then one flag byte
// per plane (nonzero: the plane may make contacts).
#include <bit>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "the .col records are read as they lie in memory");

#pragma pack(push, 1)
struct ColFileHeader {
  int32_t primitiveCount;
  uint8_t unread[64];
};

struct ColPrimitiveHeader {
  int32_t planeCount;
  float min[3];
  float max[3];
  uint8_t unread[8];
};

// The plane holds the points p with normal . p = distance; normal . p - distance >= 0 is inside.
struct ColPlane {
  float normal[3];
  float distance;
};
#pragma pack(pop)

static_assert(sizeof(ColFileHeader) == 68);
static_assert(sizeof(ColPrimitiveHeader) == 36);
static_assert(sizeof(ColPlane) == 16);

// Each plane costs its record and its flag byte.
constexpr size_t kColBytesPerPlane = sizeof(ColPlane) + 1;
