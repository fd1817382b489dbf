#include "render/AlfWriter.h"

#include <algorithm>
#include <cstring>

namespace {

void copyName(char* field, size_t size, const std::string& name) {
  std::memset(field, 0, size);
  std::memcpy(field, name.data(), std::min(name.size(), size - 1));
}

template <typename T>
void append(std::vector<uint8_t>& bytes, const T* items, size_t count) {
  if (count == 0) return;
  const auto* first = reinterpret_cast<const uint8_t*>(items);
  bytes.insert(bytes.end(), first, first + sizeof(T) * count);
}

bool fitsTheFormat(const AlfAnimation& animation) {
  if (animation.tracks.size() > 0xFF || animation.skins.size() > 0xFFFF) return false;
  return std::all_of(animation.tracks.begin(), animation.tracks.end(),
                     [](const AlfTrack& track) { return track.frames.size() <= 0x7FFF; });
}

}  // namespace

AlfAnimation MakeAlfAnimation(const std::string& name, bool compactSkins) {
  AlfAnimation animation{};
  copyName(animation.header.name, kAlfNameSize, name);
  animation.header.compactSkins = compactSkins ? 1 : 0;
  return animation;
}

uint8_t AddAlfTrack(AlfAnimation& animation, const std::string& bone, const std::vector<AlfMatrix>& frames) {
  AlfTrack track{};
  copyName(track.record.bone, kAlfBoneNameSize, bone);
  track.frames = frames;
  animation.tracks.push_back(track);
  return static_cast<uint8_t>(animation.tracks.size() - 1);
}

void AddAlfSkin(AlfAnimation& animation, const Vec3& point, uint8_t track) {
  animation.skins.push_back(AlfSkin{point.x, point.y, point.z, track, {}});
}

std::vector<uint8_t> EncodeAlfFile(const AlfAnimation& animation) {
  if (!fitsTheFormat(animation) || CheckAlfAnimation(animation)) return {};
  std::vector<uint8_t> bytes;
  AlfHeader header = animation.header;
  header.numSkins = static_cast<uint16_t>(animation.skins.size());
  header.numTracks = static_cast<uint8_t>(animation.tracks.size());
  append(bytes, &header, 1);
  for (const AlfTrack& track : animation.tracks) {
    AlfTrackRecord record = track.record;
    record.numFrames = static_cast<int16_t>(track.frames.size());
    append(bytes, &record, 1);
    append(bytes, track.frames.data(), track.frames.size());
  }
  if (header.compactSkins) {
    append(bytes, animation.skins.data(), animation.skins.size());
    return bytes;
  }
  for (const AlfSkin& skin : animation.skins) {
    AlfWideSkin wide{skin.x, skin.y, skin.z, {}, skin.track, {}};
    append(bytes, &wide, 1);
  }
  return bytes;
}

AlfMatrix AlfMatrixFromEngine(const Matrix4& matrix) {
  AlfMatrix out;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out.m[r][c] = matrix.m[c][r];
  return out;
}

Vec3 AlfSkinPoint(const AlfMatrix& bind, const Vec3& rest) {
  Matrix4 engine = EngineMatrix(bind);
  engine.Invert();
  return rest.TransformCoord(engine);
}
