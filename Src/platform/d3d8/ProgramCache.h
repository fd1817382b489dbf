#pragma once
// Linked GL programs by key: the generated or translated vertex program, the shared
// qd_SetPosition stage and the generated fragment program.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/d3d8/GL.h"
#include "platform/d3d8/ProgramKey.h"

namespace d3d8 {

// The uniform groups the device uploads, each with a generation so that a program receives a
// group only after it changed.
enum UniformGroup { kVertexGroup = 0, kPixelGroup, kPositionGroup, kConstantGroup, kGroupCount };

struct Program {
  GLuint name = 0;
  GLint locations[kGroupCount] = {-1, -1, -1, -1};
  uint64_t uploaded[kGroupCount] = {0, 0, 0, 0};
};

class ProgramCache {
 public:
  ProgramCache() = default;
  ProgramCache(const ProgramCache&) = delete;
  ProgramCache& operator=(const ProgramCache&) = delete;
  ~ProgramCache() { Clear(); }
  // Null (after one log line) when the program does not build. `vertexGlsl` replaces the
  // generated vertex program when not null.
  Program* Get(const ProgramKey& key, const std::string* vertexGlsl);
  void Clear();
  size_t Size() const { return programs_.size(); }

 private:
  std::unique_ptr<Program> Build(const ProgramKey& key, const std::string* vertexGlsl);
  GLuint positionShaders_[2] = {0, 0};  // without and with user clip planes
  std::unordered_map<std::string, std::unique_ptr<Program>> programs_;
};

}  // namespace d3d8
