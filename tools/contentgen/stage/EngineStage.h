#pragma once
// An off-screen stage of the engine's own: a scene with an off-screen device on which generated
// models are placed, posed and photographed as the game draws them. Model names are relative to
// the current directory, which must be a run directory.
#include <memory>
#include <string>
#include <vector>

#include "Image.h"
#include "KeptFiles.h"
#include "core/Vec3.h"
#include "platform/ErrorStream.h"
#include "platform/d3d8/d3d8.h"

class qorScene;
class CPMTemplate;
class CTemplateObject;

namespace contentgen {

// What a scene writes into its run directory: the settings every window saves at its end, and
// its level's log. A stage leaves them as it found them.
inline const std::vector<std::string> kSceneWrittenFiles{"Config.ini", "stderr.txt"};

// The device's back buffer as a picture; black when it cannot be read.
Image BackBufferPicture(IDirect3DDevice8* device, int width, int height);

class EngineStage {
 public:
  EngineStage(int width, int height);
  ~EngineStage();
  EngineStage(const EngineStage&) = delete;
  EngineStage& operator=(const EngineStage&) = delete;

  // False when the engine's off-screen device cannot be made.
  bool Open();

  // The model's template, loaded once with its materials; null when it is missing.
  CPMTemplate* Model(const std::string& name);
  // The model placed at `at`, turned by `yaw` about the vertical, facing +z before the turn.
  CTemplateObject* Place(CPMTemplate* model, const Vec3& at, float yaw);
  void Clear();
  // Moves a placed object to stand at `at`, turned by `yaw`.
  static void Stand(CTemplateObject* object, const Vec3& at, float yaw);

  // The frame of the named animation `share` of the way through; the rest pose when the model
  // has no such animation.
  static void Pose(CTemplateObject* object, const char* animation, float share);

  // Draws every placed object from the eye and reads the picture back.
  Image Shoot(const Vec3& eye, const Vec3& target, float fov, D3DCOLOR background);

 private:
  KeptFiles m_runFiles{kSceneWrittenFiles};
  KeptErrorStream m_errors;  // made before the scene, restored after it: outlives the scene's levels
  int m_width, m_height;
  std::unique_ptr<qorScene> m_scene;
  std::vector<std::unique_ptr<CTemplateObject>> m_objects;
};

}  // namespace contentgen
