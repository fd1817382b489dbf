#pragma once
// A model template: the geometry that every object of one model shares, one per model file.
// Until the model file loader joins, no model loads.
#include <string>

#include "core/CSceneObject.h"

class CPMTemplate : public CSceneObject {
 public:
  // Templates are drawn and updated through their objects, never by the level.
  explicit CPMTemplate(const std::string& name = "") : m_modelName(name) {
    SetRenderable(false);
    SetUpdatable(false);
  }

  bool ReleaseDeviceObjects() override { return true; }
  bool CreateDeviceObjects(IDirect3DDevice8*, qorScene*) override { return true; }
  bool Update(qorScene*) override { return true; }
  int32_t Render(IDirect3DDevice8*, qorScene*) override { return -1; }

  // Loads the model file into the template; false when it cannot.
  bool Load(CLevel*, const std::string&, qorScene*, int32_t, bool) { return false; }
  // Set before loading: objects made by scripts draw their transparent parts as separate batches.
  void SetSeparateTransparentBatches(bool separate) { m_separateTransparentBatches = separate; }
  const std::string& GetModelName() const { return m_modelName; }
  // The process-wide switch of underwater caustics, read by every template's draw.
  static void SetCausticsEnabled(bool enabled) { s_caustics = enabled; }
  static bool AreCausticsEnabled() { return s_caustics; }
  // In model space.
  float GetRadius() const { return m_radius; }

 protected:
  float m_radius = 0.0f;

 private:
  static inline bool s_caustics = true;
  std::string m_modelName;
  bool m_separateTransparentBatches = false;
};
