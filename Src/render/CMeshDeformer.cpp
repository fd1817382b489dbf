/*
 * Moves a template's vertices in place, by a wave, a twist, a fin stretch or a wing beat. Apply is
 * the common path: it first lets the named script function replace the deformer's parameters, then
 * calls the type's Displace with the template's box, so new values already count in the same
 * frame. Parameters last between frames, and a failed script call leaves them unchanged.
 * AttachVertexShader creates the deformers from script words and hands them to the template.
 */
#include "render/CMeshDeformer.h"

#include <cmath>

#include "core/CScriptHost.h"
#include "core/ObjectHandle.h"
#include "core/MathHelpers.h"
#include "core/ParseValue.h"
#include "core/TruncateSaturated.h"
#include "core/qorScene.h"
#include "core/CTemplateObject.h"
#include "platform/crt/CrtString.h"
#include "render/CPMTemplate.h"

namespace {

// A wave of length 0 (a script may set one) has no shape: nothing moves rather than NaN.
bool isWaveLength(float length) { return length != 0.0f && std::isfinite(length); }

// The position of u between lo and hi, 0 to 1; false for a box flat along that axis.
bool fraction(float u, float lo, float hi, float& t) {
  // For u = 3 between 2 and 6, t is 0.25. Nothing is clamped, so a u outside the box gives a t
  // outside 0 to 1.
  float extent = hi - lo;
  if (extent == 0.0f || !std::isfinite(extent)) return false;
  t = (u - lo) / extent;
  return true;
}

}  // namespace

void CMeshDeformer::Apply(qorScene* scene, const CPMTemplate& model, CTemplateObject* object, Vec4* vertices,
                          uint32_t count) {
  CScriptHost* script = scene ? scene->GetScriptHost() : nullptr;
  // Without a scene, a running script state or a function name, the deformer keeps its present
  // parameters and still displaces.
  if (script && script->HasState() && !m_function.empty()) CallScript(*script, ObjectToHandle(object));
  Displace(model.GetBoxMin(), model.GetBoxMax(), vertices, count);
}

void CSineWaveDeformer::CallScript(CScriptHost& script, double handle) {
  float results[4];
  if (!script.CallEvent(m_function.c_str(), {handle, m_amplitude, m_length, m_phase, m_mode}, results)) return;
  m_amplitude = results[0];
  m_length = results[1];
  m_phase = results[2];
  m_mode = TruncateSaturated(results[3]);
}

void CSineWaveDeformer::Displace(const Vec3& min, const Vec3& max, Vec4* vertices, uint32_t count) const {
  // A script may return any mode; one outside 0 to 2 leaves the vertices as they are.
  if (!isWaveLength(m_length) || m_mode < 0 || m_mode > 2) return;
  for (uint32_t i = 0; i < count; ++i) {
    Vec4& v = vertices[i];
    float u = m_mode == 1 ? v.y : v.z;
    float t;
    if (m_mode == 1 ? !fraction(v.y, min.y, max.y, t) : !fraction(v.z, min.z, max.z, t)) continue;
    // The wave runs on the raw coordinate, so its length is in model units, while t only scales
    // its strength. In mode 0 with amplitude 2, length 8, phase 0 and a box from z = 0 to 8, a
    // vertex at z = 2 has w = 2 and t = 0.25, and moves 1.5 in x.
    float w = m_amplitude * std::sin(kTwoPi * u / m_length + m_phase);
    if (m_mode == 0) v.x += w * (1.0f - t);
    if (m_mode == 1) v.x += w * t;
    if (m_mode == 2) v.y += w * (1.0f - 0.7f * t);
  }
}

void CFinDeformer::CallScript(CScriptHost& script, double handle) {
  float results[3];
  if (!script.CallEvent(m_function.c_str(), {handle, m_threshold, m_scale, m_offset}, results)) return;
  m_threshold = results[0];
  m_scale = results[1];
  m_offset = results[2];
}

void CFinDeformer::Displace(const Vec3&, const Vec3&, Vec4* vertices, uint32_t count) const {
  for (uint32_t i = 0; i < count; ++i) {
    Vec4& v = vertices[i];
    // A vertex exactly on the threshold stays. With threshold 2, scale 1.5 and offset 3, x = -4
    // becomes -6 and z grows by 3.
    if (v.x <= m_threshold && v.x >= -m_threshold) continue;
    v.x *= m_scale;
    v.z += m_offset;
  }
}

void CTwistDeformer::CallScript(CScriptHost& script, double handle) {
  float results[2];
  if (!script.CallEvent(m_function.c_str(), {handle, m_xAmount, m_yAmount}, results)) return;
  m_xAmount = results[0];
  m_yAmount = results[1];
}

void CTwistDeformer::Displace(const Vec3& min, const Vec3& max, Vec4* vertices, uint32_t count) const {
  for (uint32_t i = 0; i < count; ++i) {
    Vec4& v = vertices[i];
    float t;
    if (!fraction(v.z, min.z, max.z, t)) continue;
    // Half a sine wave over the box: 0 at min.z, 1 in the middle and about 0.71 a quarter of the
    // way along.
    float s = std::sin(kPi * t);
    v.x += s * m_xAmount;
    v.y += s * m_yAmount;
  }
}

void CWingsDeformer::CallScript(CScriptHost& script, double handle) {
  float results[3];
  if (!script.CallEvent(m_function.c_str(), {handle, m_amplitude, m_length, m_phase}, results)) return;
  m_amplitude = results[0];
  m_length = results[1];
  m_phase = results[2];
}

void CWingsDeformer::Displace(const Vec3& min, const Vec3& max, Vec4* vertices, uint32_t count) const {
  if (!isWaveLength(m_length)) return;
  for (uint32_t i = 0; i < count; ++i) {
    Vec4& v = vertices[i];
    // Each side is normalised by its own tip; a box that ends at x = 0 has no tip on that side.
    float tip = v.x > 0.0f ? max.x : min.x;
    if (tip == 0.0f) continue;
    float along = v.x > 0.0f ? kTwoPi * v.x : -kTwoPi * v.x;
    // Both along and x / tip are positive on either side, so the wings rise and fall together.
    // With amplitude 3, length 8, phase 0 and min.x = -4, a vertex at x = -2 moves up by 3 * 1 *
    // 0.5 = 1.5.
    v.y += m_amplitude * std::sin(along / m_length + m_phase) * v.x / tip;
  }
}

bool AttachVertexShader(CPMTemplate& model, const std::string& kind, const std::string& a1, const std::string& a2,
                        const std::string& a3, const std::string& a4) {
  auto is = [&kind](const char* word) { return crt::stricmp(kind.c_str(), word) == 0; };
  std::unique_ptr<CMeshDeformer> deformer;
  if (is("SineWave")) {
    deformer = std::make_unique<CSineWaveDeformer>(ParseFloat(a1, 0), ParseFloat(a2, 0), ParseInt(a3, 0), a4);
  } else if (is("Fin")) {
    // The offset is read as a whole number.
    deformer = std::make_unique<CFinDeformer>(ParseFloat(a1, 0), ParseFloat(a2, 0),
                                              static_cast<float>(ParseInt(a3, 0)), a4);
  } else if (is("Wings")) {
    deformer = std::make_unique<CWingsDeformer>(ParseFloat(a1, 0), ParseFloat(a2, 0), a3);
  } else if (is("Twist")) {
    deformer = std::make_unique<CTwistDeformer>(ParseFloat(a1, 0), ParseFloat(a2, 0), a3);
  } else if (is("TimeOut")) {
    model.SetUpdateInterval(ParseInt(a1, 0));
  }
  // An unknown kind and "TimeOut" leave deformer null and so give false, although "TimeOut" has
  // changed the template. Otherwise ownership passes to AddDeformer, whose answer is returned.
  return deformer && model.AddDeformer(std::move(deformer));
}
