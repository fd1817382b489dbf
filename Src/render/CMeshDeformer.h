#pragma once
// Deformers bend a template's vertices every frame, after the animation frame or the rest
// positions are written: a waving flag or tail, fins that widen, a twisting body, flapping wings.
// Each may name a script function that receives the object's handle and the parameters before
// every application and returns new ones, so that scripts animate them. A template keeps at most
// one deformer of each type.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>

#include "core/Vec3.h"
#include "core/Vec4.h"

class CPMTemplate;
class CScriptHost;
class CTemplateObject;
class qorScene;

class CMeshDeformer {
 public:
  enum Type : int32_t { kSineWave = 0, kTwist = 2, kWings = 3, kFin = 4 };

  explicit CMeshDeformer(std::string function) : m_function(std::move(function)) {}
  virtual ~CMeshDeformer() = default;
  virtual int32_t GetType() const = 0;
  // The callback, then the displacement of count vertices, normalised by the template's box.
  void Apply(qorScene* scene, const CPMTemplate& model, CTemplateObject* object, Vec4* vertices, uint32_t count);

 protected:
  // Calls the script function with the handle and the parameters; the results replace them when
  // the call succeeds (missing ones as 0).
  virtual void CallScript(CScriptHost& script, double handle) = 0;
  virtual void Displace(const Vec3& min, const Vec3& max, Vec4* vertices, uint32_t count) const = 0;

  std::string m_function;
};

// Mode 0: x waves along z, fading to nothing at max.z; mode 1: x waves along y, growing from min.y;
// mode 2: y waves along z, fading to 0.3 at max.z.
class CSineWaveDeformer : public CMeshDeformer {
 public:
  CSineWaveDeformer(float amplitude, float length, int32_t mode, std::string function)
      : CMeshDeformer(std::move(function)), m_amplitude(amplitude), m_length(length), m_mode(mode) {}
  int32_t GetType() const override { return kSineWave; }
  float GetAmplitude() const { return m_amplitude; }
  float GetLength() const { return m_length; }
  float GetPhase() const { return m_phase; }
  int32_t GetMode() const { return m_mode; }

 private:
  void CallScript(CScriptHost& script, double handle) override;
  void Displace(const Vec3& min, const Vec3& max, Vec4* vertices, uint32_t count) const override;

  float m_amplitude;
  float m_length;
  float m_phase = 0.0f;
  int32_t m_mode;
};

// Vertices beyond the threshold on either side of x = 0 are scaled out in x and moved in z.
class CFinDeformer : public CMeshDeformer {
 public:
  CFinDeformer(float threshold, float scale, float offset, std::string function)
      : CMeshDeformer(std::move(function)), m_threshold(threshold), m_scale(scale), m_offset(offset) {}
  int32_t GetType() const override { return kFin; }
  float GetOffset() const { return m_offset; }

 private:
  void CallScript(CScriptHost& script, double handle) override;
  void Displace(const Vec3& min, const Vec3& max, Vec4* vertices, uint32_t count) const override;

  float m_threshold;
  float m_scale;
  float m_offset;
};

// The middle of the body along z is pushed sideways the most, its ends not at all.
class CTwistDeformer : public CMeshDeformer {
 public:
  CTwistDeformer(float xAmount, float yAmount, std::string function)
      : CMeshDeformer(std::move(function)), m_xAmount(xAmount), m_yAmount(yAmount) {}
  int32_t GetType() const override { return kTwist; }

 private:
  void CallScript(CScriptHost& script, double handle) override;
  void Displace(const Vec3& min, const Vec3& max, Vec4* vertices, uint32_t count) const override;

  float m_xAmount;
  float m_yAmount;
};

// Both sides of x = 0 wave in y, more towards the tips.
class CWingsDeformer : public CMeshDeformer {
 public:
  CWingsDeformer(float amplitude, float length, std::string function)
      : CMeshDeformer(std::move(function)), m_amplitude(amplitude), m_length(length) {}
  int32_t GetType() const override { return kWings; }

 private:
  void CallScript(CScriptHost& script, double handle) override;
  void Displace(const Vec3& min, const Vec3& max, Vec4* vertices, uint32_t count) const override;

  float m_amplitude;
  float m_length;
  float m_phase = 0.0f;
};

// The words of the script function VertexShader: a deformer kind ("SineWave", "Fin", "Wings",
// "Twist", any letter case) with its numbers and function name, attached to the template; or
// "TimeOut" with the template's update interval in ticks. True when a deformer was attached.
bool AttachVertexShader(CPMTemplate& model, const std::string& kind, const std::string& a1, const std::string& a2,
                        const std::string& a3, const std::string& a4);
