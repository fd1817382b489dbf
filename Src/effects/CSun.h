#pragma once
// The sun: a billboard 500 units from the camera towards the sky's sun, tinted by the sun's
// colour and added onto the sky. In the water's sky reflection it is drawn as a vertical streak
// of copies, the glitter of the sun on the waves.
#include "core/CSceneObject.h"
#include "platform/d3d8/d3d8.h"
#include "core/Vec3.h"

class CTexture;
class tlSkyDome;

class CSun : public CSceneObject {
 public:
  static constexpr float kDistance = 500.0f;

  explicit CSun(const tlSkyDome& sky) : m_sky(sky) {}
  bool ReleaseDeviceObjects() override;
  // Takes the scene's texture "Sun"; without it the sun is drawn untextured.
  bool CreateDeviceObjects(IDirect3DDevice8* device, qorScene* scene) override;
  bool Update(qorScene*) override { return true; }
  int32_t Render(IDirect3DDevice8* device, qorScene* scene) override;

  void SetSize(float size) { m_size = size; }
  float GetSize() const { return m_size; }
  // 2 x the sky's sun colour, clamped, alpha included.
  D3DCOLOR GetColour() const;

 private:
  struct Vertex {
    Vec3 position;
    D3DCOLOR colour;
    float u, v;
  };
  static_assert(sizeof(Vertex) == 24);

  void SetStates(IDirect3DDevice8* device) const;
  // The quad's strip, then the streak's further copies (k x half size up, k = 1..4, -1..-5).
  void WriteQuads(Vertex* out, int32_t copies, float halfSize) const;

  const tlSkyDome& m_sky;
  CTexture* m_texture = nullptr;  // the scene's
  float m_size = 100.0f;
};
