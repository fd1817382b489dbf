#pragma once
// A texture laid on the ground under something: a footprint rectangle placed by a matrix. On
// request it clips the level's static geometry inside the prism the footprint sweeps along an
// extrusion, so the texture follows the ground; otherwise the flat rectangle is drawn. Either way
// it goes with the scene's depth-sorted transparent triangles.
#include <cstdint>
#include <string>
#include <vector>

#include "core/CSceneObject.h"
#include "core/CollectedTriangle.h"
#include "core/Matrix4.h"
#include "core/Vec3.h"
#include "core/Vec4.h"

struct Quaternion;

#pragma pack(push, 1)
// Owned by whoever made the decal; the decal reads it at every build, so the owner may change it
// between builds.
struct DecalFootprint {
  uint16_t lightmapId = 0xFFFF;  // 0xFFFF: none
  uint8_t flag = 0;
  int32_t width = 0;
  int32_t depth = 0;
  float uScale = 1.0f;
  float vScale = 1.0f;
  float uOffset = 0.0f;
  float vOffset = 0.0f;
  int32_t extra0 = -1;
  uint16_t extra1 = 0xFFFF;
  uint16_t extra2 = 0;
  uint16_t extra3 = 0;
};
#pragma pack(pop)
static_assert(sizeof(DecalFootprint) == 37);

struct DecalTriangle {
  Vec3 position[3];
  Vec3 normal[3];
  float uv[3][2];
};

// A convex polygon being clipped: a triangle cut by six planes keeps well under this many corners.
struct ClipPolygon {
  static constexpr int kCapacity = 32;
  Vec3 points[kCapacity];
  int count = 0;
};

// The part of the polygon on the plane's positive side, with 0.001 of slack either way; false
// when fewer than three corners are left. The output may not be the input.
bool ClipPolygonByPlane(const Vec4& plane, const ClipPolygon& polygon, ClipPolygon& out);

class CDecalShadow : public CSceneObject {
 public:
  static constexpr uint32_t kMaxTriangles = 256;

  CDecalShadow(DecalFootprint& footprint, const std::string& name);
  ~CDecalShadow() override;

  // Forgets the material.
  bool ReleaseDeviceObjects() override;
  // Looks the material up in the current level: by the name, else by the lightmap id.
  bool CreateDeviceObjects(IDirect3DDevice8* device, qorScene* scene) override;
  bool Update(qorScene*) override { return true; }
  // Queues the ground triangles, or the flat footprint when there are none. 0.
  int32_t Render(IDirect3DDevice8* device, qorScene* scene) override;

  const DecalFootprint& GetFootprint() const { return m_footprint; }
  const Matrix4& GetMatrix() const { return m_placement; }
  int16_t GetMaterialId() const { return m_materialId; }
  const std::vector<DecalTriangle>& GetTriangles() const { return m_triangles; }

  // Whether a flat footprint that looks small on screen is skipped; on from construction.
  void SetCullSmall(bool cull) { m_cullSmall = cull; }
  bool GetCullSmall() const { return m_cullSmall; }

  // Both empty the triangles.
  void SetTransform(const Matrix4& matrix);
  void SetPlacement(const Vec3& position, const Vec3& scale, const Quaternion& rotation);
  // Appends the ground under the footprint, swept along the extrusion; true when some ground
  // triangle gave triangles. False for a footprint without area.
  bool BuildGeometry(const Vec3& extrusion, qorScene* scene);

 private:
  // The clipped polygon, projected onto the footprint plane for its UVs, fanned into triangles.
  void AddPolygon(const ClipPolygon& polygon, const Vec3& extrusion);
  // Whether the flat footprint is big enough on screen to draw.
  bool IsWorthDrawing(qorScene* scene) const;

  bool m_cullSmall = true;
  DecalFootprint& m_footprint;
  Matrix4 m_placement;
  Vec3 m_scale;
  int16_t m_materialId = -1;
  std::string m_name;
  std::vector<DecalTriangle> m_triangles;
  std::vector<CollectedTriangle> m_collected;
  uint32_t m_collectedReserved = 0;
  // The frame of the last build: the footprint plane and texture axes.
  Vec4 m_footprintPlane;
  Vec3 m_origin, m_uAxis, m_vAxis;
};
