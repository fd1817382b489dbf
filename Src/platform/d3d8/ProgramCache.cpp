#include "platform/d3d8/ProgramCache.h"

#include <cstdio>
#include <vector>

namespace d3d8 {
namespace {

GLuint Compile(GLenum type, const std::string& source) {
  GLuint shader = glCreateShader(type);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    std::fprintf(stderr, "d3d8: shader compile failed: %s\n%s\n", log, text);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

Program* ProgramCache::Get(const ProgramKey& key, const std::string* vertexGlsl) {
  std::string bytes = key.Bytes();
  auto it = programs_.find(bytes);
  if (it != programs_.end()) return it->second.get();
  std::unique_ptr<Program> program = Build(key, vertexGlsl);
  Program* result = program.get();
  programs_.emplace(std::move(bytes), std::move(program));
  return result;
}

std::unique_ptr<Program> ProgramCache::Build(const ProgramKey& key, const std::string* vertexGlsl) {
  GLuint& positionShader = positionShaders_[key.userClipPlanes ? 1 : 0];
  if (!positionShader) positionShader = Compile(GL_VERTEX_SHADER, SetPositionSource(key.userClipPlanes));
  GLuint vertex = Compile(GL_VERTEX_SHADER, vertexGlsl ? *vertexGlsl : FixedFunctionVertexSource(key));
  GLuint fragment = Compile(GL_FRAGMENT_SHADER, FragmentSource(key));
  if (!positionShader || !vertex || !fragment) {
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    return nullptr;
  }
  GLuint name = glCreateProgram();
  glAttachShader(name, vertex);
  glAttachShader(name, positionShader);
  glAttachShader(name, fragment);
  glLinkProgram(name);
  glDetachShader(name, vertex);
  glDetachShader(name, positionShader);
  glDetachShader(name, fragment);
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = 0;
  glGetProgramiv(name, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(name, sizeof log, nullptr, log);
    std::fprintf(stderr, "d3d8: program link failed: %s\n", log);
    glDeleteProgram(name);
    return nullptr;
  }
  auto program = std::make_unique<Program>();
  program->name = name;
  program->locations[kVertexGroup] = glGetUniformLocation(name, "qd_V[0]");
  program->locations[kPixelGroup] = glGetUniformLocation(name, "qd_P[0]");
  program->locations[kPositionGroup] = glGetUniformLocation(name, "qd_Pos[0]");
  program->locations[kConstantGroup] = glGetUniformLocation(name, "qd_c[0]");
  glUseProgram(name);
  for (int stage = 0; stage < 8; ++stage) {
    std::string sampler = "qd_Tex" + std::to_string(stage);
    GLint location = glGetUniformLocation(name, sampler.c_str());
    if (location >= 0) glUniform1i(location, stage);
  }
  return program;
}

void ProgramCache::Clear() {
  for (auto& entry : programs_)
    if (entry.second) glDeleteProgram(entry.second->name);
  programs_.clear();
  for (GLuint& shader : positionShaders_) {
    if (shader) glDeleteShader(shader);
    shader = 0;
  }
}

}  // namespace d3d8
