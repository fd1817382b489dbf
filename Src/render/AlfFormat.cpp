#include "render/AlfFormat.h"

#include <cstring>

namespace {

constexpr const char* kTruncated = "shorter than its counts announce";
constexpr const char* kNoFrames = "a track without frames";

// Checked before a table is allocated, so that a damaged count never asks for more memory than
// the file could fill.
bool fits(size_t size, size_t count, size_t length, size_t offset) {
  return offset <= length && count <= (length - offset) / size;
}

bool readRecords(void* destination, size_t size, size_t count, const uint8_t* bytes, size_t length,
                 size_t& offset) {
  if (!fits(size, count, length, offset)) return false;
  offset += CopyFromBuffer(destination, size, count, bytes, length, offset);
  return true;
}

std::unique_ptr<AlfAnimation> refuse(const char** damage, const char* why) {
  if (damage) *damage = why;
  return nullptr;
}

}  // namespace

Matrix4 EngineMatrix(const AlfMatrix& matrix) {
  Matrix4 engine;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) engine.m[r][c] = matrix.m[c][r];
  return engine;
}

std::unique_ptr<AlfAnimation> NewAlfAnimation(uint32_t numTracks, uint32_t numSkins) {
  auto animation = std::make_unique<AlfAnimation>();
  animation->header = AlfHeader{};
  animation->tracks.resize(numTracks);
  animation->skins.resize(numSkins);
  return animation;
}

size_t CopyFromBuffer(void* destination, size_t size, size_t count, const uint8_t* source, size_t length,
                      size_t offset) {
  if (size == 0 || offset >= length) return 0;
  size_t whole = (length - offset) / size;
  size_t bytes = (count < whole ? count : whole) * size;
  if (bytes) std::memcpy(destination, source + offset, bytes);
  return bytes;
}

const char* CheckAlfAnimation(const AlfAnimation& animation) {
  if (animation.tracks.empty()) return "no tracks";
  size_t firstFrames = animation.tracks[0].frames.size();
  for (const AlfTrack& track : animation.tracks) {
    if (track.frames.empty()) return kNoFrames;
    if (track.frames.size() < firstFrames) return "a track shorter than the first";
  }
  for (const AlfSkin& skin : animation.skins) {
    if (skin.track >= animation.tracks.size()) return "a skin of a track beyond the tracks";
  }
  return nullptr;
}

std::unique_ptr<AlfAnimation> ParseAlfAnimation(const uint8_t* bytes, size_t length, const char** damage) {
  AlfHeader header;
  size_t offset = 0;
  if (!bytes || !readRecords(&header, sizeof header, 1, bytes, length, offset)) return refuse(damage, kTruncated);
  std::unique_ptr<AlfAnimation> animation = NewAlfAnimation(header.numTracks, header.numSkins);
  animation->header = header;
  for (AlfTrack& track : animation->tracks) {
    if (!readRecords(&track.record, sizeof track.record, 1, bytes, length, offset)) return refuse(damage, kTruncated);
    // What follows a track without frames cannot be told apart from its neighbours' bytes.
    if (track.record.numFrames <= 0) return refuse(damage, kNoFrames);
    auto frames = static_cast<size_t>(track.record.numFrames);
    if (!fits(sizeof(AlfMatrix), frames, length, offset)) return refuse(damage, kTruncated);
    track.frames.resize(frames);
    readRecords(track.frames.data(), sizeof(AlfMatrix), frames, bytes, length, offset);
  }
  if (header.compactSkins) {
    if (!readRecords(animation->skins.data(), sizeof(AlfSkin), header.numSkins, bytes, length, offset))
      return refuse(damage, kTruncated);
  } else {
    if (!fits(sizeof(AlfWideSkin), header.numSkins, length, offset)) return refuse(damage, kTruncated);
    std::vector<AlfWideSkin> wide(header.numSkins);
    readRecords(wide.data(), sizeof(AlfWideSkin), wide.size(), bytes, length, offset);
    for (size_t i = 0; i < wide.size(); ++i) animation->skins[i] = AlfSkin{wide[i].x, wide[i].y, wide[i].z, wide[i].track, {}};
  }
  if (const char* why = CheckAlfAnimation(*animation)) return refuse(damage, why);
  return animation;
}
