#pragma once
// The records of an .alf skinned animation, read by the model template and written by the content
// generator: little-endian, packed, in this order: the header; each track's record followed by its
// frames; the skin records, one per animated vertex in the order of the object's vertices.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Matrix4.h"

static_assert(std::endian::native == std::endian::little, "the .alf records are read as they lie in memory");

constexpr int kAlfNameSize = 63;
constexpr int kAlfBoneNameSize = 64;

#pragma pack(push, 1)
struct AlfHeader {
  char name[kAlfNameSize];  // NUL-terminated when shorter than the field
  uint8_t compactSkins;     // non-zero: AlfSkin records; 0: AlfWideSkin records
  uint16_t numSkins;
  uint8_t numTracks;
  uint8_t unused;
};

struct AlfTrackRecord {
  char bone[kAlfBoneNameSize];  // NUL-terminated when shorter than the field
  int16_t numFrames;
  uint8_t unused[6];
};

// A bone's placement at one frame in column-vector form: x' = m[0][0] x + m[0][1] y + m[0][2] z +
// m[0][3], and so on for y' and z'; row 3 is carried along. The engine's matrices are the transpose.
struct AlfMatrix {
  float m[4][4];
};

// An animated vertex in its bone's space.
struct AlfSkin {
  float x, y, z;
  uint8_t track;
  uint8_t unused[3];
};

struct AlfWideSkin {
  float x, y, z;
  uint8_t unused0[12];
  uint8_t track;
  uint8_t unused1[3];
};
#pragma pack(pop)

static_assert(sizeof(AlfHeader) == 68);
static_assert(sizeof(AlfTrackRecord) == 72);
static_assert(sizeof(AlfMatrix) == 64);
static_assert(sizeof(AlfSkin) == 16);
static_assert(sizeof(AlfWideSkin) == 28);

// The engine's (row-vector) form of a frame matrix: its transpose.
Matrix4 EngineMatrix(const AlfMatrix& matrix);

// Where a skin vertex lies in its model at a frame of its track; row 3 of the frame is not read.
inline Vec3 SkinPosition(const AlfSkin& skin, const AlfMatrix& frame) {
  const auto& m = frame.m;
  return Vec3(m[0][0] * skin.x + m[0][1] * skin.y + m[0][2] * skin.z + m[0][3],
              m[1][0] * skin.x + m[1][1] * skin.y + m[1][2] * skin.z + m[1][3],
              m[2][0] * skin.x + m[2][1] * skin.y + m[2][2] * skin.z + m[2][3]);
}

struct AlfTrack {
  AlfTrackRecord record;
  std::vector<AlfMatrix> frames;
};

// A parsed animation: the header as read, the tracks, and the skins in the compact form whatever
// the file's form.
struct AlfAnimation {
  AlfHeader header;
  std::vector<AlfTrack> tracks;
  std::vector<AlfSkin> skins;
};

std::unique_ptr<AlfAnimation> NewAlfAnimation(uint32_t numTracks, uint32_t numSkins);

// Copies the whole records of count x size bytes that lie in the source from offset on; the bytes
// copied.
size_t CopyFromBuffer(void* destination, size_t size, size_t count, const uint8_t* source, size_t length,
                      size_t offset);

// Why the animation cannot be played, or null: no tracks, a track without frames or with fewer
// than track 0 (the skinning reads every track at track 0's frame), or a skin naming a track
// that does not exist. The reader refuses such a file, the writer refuses to write one.
const char* CheckAlfAnimation(const AlfAnimation& animation);

// Null when the bytes are not a playable animation, with the reason in damage. A file shorter
// than its counts announce is refused rather than played with missing frames or skins.
std::unique_ptr<AlfAnimation> ParseAlfAnimation(const uint8_t* bytes, size_t length,
                                                const char** damage = nullptr);
