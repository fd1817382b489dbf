// The template's skinned animations: loading them by name, bone matrices for objects carried by
// bones, and posing an object's vertices at a frame.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/CConsole.h"
#include "core/CTemplateObject.h"
#include "core/StreamFile.h"
#include "core/StringUtil.h"
#include "core/TruncateSaturated.h"
#include "platform/crt/CrtString.h"
#include "render/CPMTemplate.h"

namespace {

// Names may fill their field without a terminator.
std::string fieldName(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

std::vector<uint8_t> readWhole(StreamFile* file) {
  std::vector<uint8_t> bytes;
  uint8_t chunk[4096];
  while (size_t read = FileRead(chunk, 1, sizeof chunk, file)) bytes.insert(bytes.end(), chunk, chunk + read);
  return bytes;
}

// The remainder keeps the sign of the frame; its magnitude picks the frame, as the files expect.
size_t wrapFrame(int32_t frame, size_t frames) {
  return static_cast<size_t>(std::abs(frame % static_cast<int32_t>(frames)));
}

}  // namespace

int32_t CPMTemplate::FindAnimation(const std::string& name) {
  for (size_t i = 0; i < m_animations.size(); ++i) {
    if (crt::stricmp(fieldName(m_animations[i]->header.name, kAlfNameSize).c_str(), name.c_str()) == 0)
      return static_cast<int32_t>(i);
  }
  if (m_filePath.empty()) return -1;
  std::string path = "animations\\" + GetFileTitle(m_filePath) + "\\" + name + ".alf";
  StreamFile* file = FileOpen(path.c_str(), "rb");
  if (!file) {
    LogMessage(m_console, "Warning: unable to load .ALF '%s'\n", path.c_str());
    return -1;
  }
  std::vector<uint8_t> bytes = readWhole(file);
  FileClose(file);
  const char* damage = nullptr;
  std::unique_ptr<AlfAnimation> animation = ParseAlfAnimation(bytes.data(), bytes.size(), &damage);
  if (!animation) {
    LogMessage(m_console, "Warning: damaged .ALF '%s', %s\n", path.c_str(), damage);
    return -1;
  }
  m_animations.push_back(std::move(animation));
  return static_cast<int32_t>(m_animations.size() - 1);
}

const AlfAnimation* CPMTemplate::GetAnimation(int32_t index) const {
  if (index < 0 || index >= GetNumAnimations()) return nullptr;
  return m_animations[index].get();
}

int32_t CPMTemplate::GetNumFrames(int32_t animation) const {
  const AlfAnimation* found = GetAnimation(animation);
  return found ? static_cast<int32_t>(found->tracks[0].frames.size()) : 0;
}

int32_t CPMTemplate::FindBone(int32_t animation, const std::string& bone) const {
  const AlfAnimation* found = GetAnimation(animation);
  if (!found) return -1;
  for (size_t i = 0; i < found->tracks.size(); ++i) {
    if (crt::stricmp(fieldName(found->tracks[i].record.bone, kAlfBoneNameSize).c_str(), bone.c_str()) == 0)
      return static_cast<int32_t>(i);
  }
  return -1;
}

bool CPMTemplate::GetBoneMatrix(int32_t animation, int32_t track, int32_t frame, Matrix4& matrix) const {
  const AlfAnimation* found = GetAnimation(animation);
  if (!found || track < 0 || track >= static_cast<int32_t>(found->tracks.size())) return false;
  const std::vector<AlfMatrix>& frames = found->tracks[track].frames;
  const auto& m = frames[wrapFrame(frame, frames.size())].m;
  // The bone's local axes are relabelled (x from y, y from z, z from -x) for what it carries.
  for (int c = 0; c < 4; ++c) {
    matrix.m[0][c] = m[c][1];
    matrix.m[1][c] = m[c][2];
    matrix.m[2][c] = -m[c][0];
    matrix.m[3][c] = m[c][3];
  }
  return true;
}

void CPMTemplate::AddRecalcHierarchy(const std::string& first, const std::string& second) {
  // One pair per first bone: a later call replaces its second bone and keeps its place.
  for (auto& pair : m_recalcPairs) {
    if (pair.first == first) {
      CountKeptText(pair.second.size(), second.size());
      pair.second = second;
      return;
    }
  }
  m_recalcPairs.emplace_back(first, second);
  CountKeptText(0, KeptText::EntryBytes(first.size(), second.size()));
}

void CPMTemplate::ApplyAnimationFrame(const AlfAnimation& animation, int32_t frame, CTemplateObject* object) const {
  // Every track is read at track 0's frame: the files give all tracks one length.
  size_t f = wrapFrame(frame, animation.tracks[0].frames.size());
  Vec4* vertices = object->GetObjectVertices();
  size_t count = std::min<size_t>(animation.skins.size(), object->GetObjectVertexCount());
  const auto& transforms = object->GetBoneTransforms();
  if (transforms.empty()) {
    for (size_t s = 0; s < count; ++s) {
      const AlfSkin& skin = animation.skins[s];
      Vec3 p = SkinPosition(skin, animation.tracks[skin.track].frames[f]);
      vertices[s].x = p.x;
      vertices[s].y = p.y;
      vertices[s].z = p.z;
    }
    return;
  }
  size_t tracks = animation.tracks.size();
  std::vector<Matrix4> local(tracks), bent(tracks);
  for (size_t k = 0; k < tracks; ++k) {
    local[k] = EngineMatrix(animation.tracks[k].frames[f]);
    auto transform = transforms.find(fieldName(animation.tracks[k].record.bone, kAlfBoneNameSize));
    bent[k] = transform == transforms.end() ? local[k] : transform->second * local[k];
  }
  for (const auto& [first, second] : m_recalcPairs) {
    int32_t a = FindBone(object->GetAnimation(), first);
    int32_t b = FindBone(object->GetAnimation(), second);
    // The object's animation may not be the one posed; its tracks must exist in this one.
    if (a < 0 || b < 0 || static_cast<size_t>(a) >= tracks || static_cast<size_t>(b) >= tracks) continue;
    Matrix4 inverse = local[b];
    inverse.Invert();
    bent[a] = bent[a] * inverse * bent[b];
  }
  for (size_t s = 0; s < count; ++s) {
    const AlfSkin& skin = animation.skins[s];
    Vec3 p = Vec3(skin.x, skin.y, skin.z).TransformCoord(bent[skin.track]);
    vertices[s].x = p.x;
    vertices[s].y = p.y;
    vertices[s].z = p.z;
  }
}

bool CPMTemplate::UpdateAnimation(CTemplateObject* object) {
  int32_t animation = object->GetAnimation();
  const AlfAnimation* current = GetAnimation(animation);
  if (!current) return false;
  int32_t frame = TruncateSaturated(object->GetFrame());
  bool changedAnimation = animation != object->GetAppliedAnimation();
  if (!changedAnimation && frame == object->GetAppliedFrame()) return false;
  ApplyAnimationFrame(*current, frame, object);
  if (changedAnimation && object->GetGenNormals()) BuildAdjacency(object);
  object->SetAppliedAnimation(animation);
  object->SetAppliedFrame(frame);
  return true;
}
