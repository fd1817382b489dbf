#pragma once
// The records of a .pm model file, read by the model template and written by the content
// generator: little-endian, packed, in this order after the header: positions, collapse map,
// vertex normals, triangles, lightmap mappings, helpers, materials (each only when its count and
// flag call for it).
#include <bit>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "the .pm records are read as they lie in memory");

// Header flags.
enum PMFlags : uint8_t {
  kPMFixedMesh = 0x01,  // corner texture coordinates, no collapse map, no level of detail
  kPMNormals = 0x02,
  kPMLightmapMapping = 0x04,
};

// Material flags.
constexpr uint8_t kPMMaterialTransparent = 0x08;

// Collapse-map entries from this index on must name an earlier vertex; those below it are never
// followed, because the level of detail keeps at least this many vertices.
constexpr uint16_t kPMMinLodVertices = 30;

constexpr int kPMHelperNameSize = 64;
constexpr int kPMTextureNameSize = 68;

#pragma pack(push, 1)
struct PMHeader {
  uint8_t reserved[260];
  uint8_t flags;
  uint8_t unused0;
  uint16_t numVertices;
  uint16_t numTriangles;
  uint8_t numMaterials;
  uint8_t unused1;
  uint16_t lodDivisor;
  uint8_t numHelpers;
  uint8_t unused2[25];
};

// The mapping of a triangle (or of its lightmap), read one of two ways:
// fixed mesh: (u, v) of corner 0, 1 and 2 in floats 0-5, floats 6-7 unused;
// progressive mesh: u = f0 x + f1 y + f2 z + f3 and v = f4 x + f5 y + f6 z + f7 at the vertex
// position, so the coordinates stay right when the level of detail moves a corner.
// The file's v runs the other way from the device's: drawing negates it.
struct PMMapping {
  float f[8];
};

struct PMTriangle {
  uint16_t corner[3];  // counter-clockwise seen from the front
  uint16_t unused0;
  PMMapping mapping;
  uint8_t material;
  uint8_t unused1[3];
};

struct PMLightmapMapping {
  PMMapping mapping;
};

struct PMHelper {
  char name[kPMHelperNameSize];  // NUL-terminated when shorter than the field
  float position[3];             // model space
};

struct PMMaterial {
  char texture[kPMTextureNameSize];  // a base name under "Textures\", NUL-terminated when shorter
  uint8_t flags;
  uint8_t unused[11];
};
#pragma pack(pop)

static_assert(sizeof(PMHeader) == 296);
static_assert(sizeof(PMTriangle) == 44);
static_assert(sizeof(PMLightmapMapping) == 32);
static_assert(sizeof(PMHelper) == 76);
static_assert(sizeof(PMMaterial) == 80);

// Why the indices of a model break the format, or null when they hold: every corner below the
// vertex count, every material byte below the material count, and every collapse entry from
// kPMMinLodVertices on below its own index (so that the level-of-detail walk ends). The reader
// refuses such a file, the writer refuses to write one.
const char* CheckPMModel(const PMHeader& header, const uint16_t* collapseMap, const PMTriangle* triangles);

// The file's (u, v) of one corner of a triangle or lightmap mapping, for the vertex at x, y, z
// (the position matters only for progressive meshes).
inline void PMEvaluateMapping(const PMMapping& mapping, bool fixedMesh, int corner, float x, float y, float z,
                              float uv[2]) {
  if (fixedMesh) {
    uv[0] = mapping.f[corner * 2];
    uv[1] = mapping.f[corner * 2 + 1];
    return;
  }
  const float* f = mapping.f;
  uv[0] = f[0] * x + f[1] * y + f[2] * z + f[3];
  uv[1] = f[4] * x + f[5] * y + f[6] * z + f[7];
}
