#pragma once
// The grass and flowers of the current level: small shared meshes scattered over the terrain's
// faces of a "grass" material, grouped into clusters drawn with three levels of detail that fade
// out with distance, each visible cluster rocking in a slow random sway. Where the flowers grow
// is kept in a cache file beside the level's name and read back on later loads. The scene makes
// one with every creation of its device objects while a level is current; a level without a
// terrain object, or a terrain without a mesh, gets no flowers.
#include <cstdint>
#include <string>
#include <vector>

#include "core/CSceneObject.h"
#include "core/Quaternion.h"
#include "core/Vec3.h"
#include "effects/CFlowerPlant.h"
#include "effects/CGrassBlade.h"
#include "effects/FlowerCacheFile.h"

class CTerrainMesh;
struct Matrix3;
struct TerrainFace;

struct FlowerRecord {
  Vec3 position;  // the base, in the world
  float scale = 1.0f;  // of the height, 0.7 to 1.0
  float sine = 0.0f;   // of the turn about the vertical
  float cosine = 1.0f;
  CFlowerMesh* mesh = nullptr;  // the manager's blade or plant
};

struct FlowerCluster : FlowerClusterLists {
  Quaternion start;    // at the start of the current swing
  Quaternion target;   // at its end
  Quaternion current;  // drawn with
  float swing = 1.0f;  // 0 to 1 along the swing
  float rate = 1.0f;   // added to the swing each update
};

// A point or corner in the ground plane.
struct FlowerPoint2D {
  float x = 0.0f, z = 0.0f;
};

class CFlowerManager : public CSceneObject {
 public:
  // The reach of each level-of-detail list, as distances from the camera to the cluster's centre.
  struct DetailLimit {
    float farLimit;   // the list and those after it are not drawn beyond it
    float fadeStart;  // the list fades out from here to the far limit
  };
  static constexpr DetailLimit kDetailLimits[kFlowerDetailLists] = {{3000, 2500}, {1500, 900}, {900, 500}};
  static constexpr float kClusterRadius = 150.0f;

  CFlowerManager();
  ~CFlowerManager() override;

  // The device objects of both meshes and the clusters go; the flowers stay.
  bool ReleaseDeviceObjects() override;
  bool CreateDeviceObjects(IDirect3DDevice8* device, qorScene* scene) override { return Init(device, scene); }
  // Follows "DrawFlowers" every 32 updates and sways the clusters drawn in the last frame.
  bool Update(qorScene* scene) override;
  int32_t Render(IDirect3DDevice8* device, qorScene* scene) override { return Draw(device, scene); }

  // Loads or grows the flowers of the scene's current level; false without a level, a terrain
  // object or its mesh.
  bool Init(IDirect3DDevice8* device, qorScene* scene);
  // The triangles drawn.
  int32_t Draw(IDirect3DDevice8* device, qorScene* scene);
  // False for a missing file, and for a damaged one (with a log line): the tables are then empty.
  bool LoadCache(const std::string& fileName);
  // Replaces the file whole, or leaves what was there.
  bool SaveCache(const std::string& fileName) const;
  // Scatters new flowers over the grass faces of the mesh and clusters them.
  void Generate(const CTerrainMesh& mesh);

  // The level name without everything from its last ".", with ".gcf", in lower case.
  static std::string CacheFileName(const std::string& levelName);

  const std::vector<FlowerRecord>& GetFlowers() const { return m_flowers; }
  const std::vector<FlowerCluster>& GetClusters() const { return m_clusters; }
  bool IsDrawingFlowers() const { return m_drawFlowers; }
  CGrassBlade& GetBlade() { return m_blade; }
  CFlowerPlant& GetPlant() { return m_plant; }

 private:
  // The mesh kind, turn and scale of a flower, from three fresh draws.
  FlowerRecord NewFlower(const Vec3& position);
  void GrowOnFace(const CTerrainMesh& mesh, const TerrainFace& face, size_t count);
  struct DrawView;
  // The lists of the cluster the camera is near enough to; `visible` when any was drawn.
  int32_t DrawCluster(const DrawView& view, const FlowerCluster& cluster, bool& visible);
  int32_t DrawList(const DrawView& view, const std::vector<int32_t>& list, const FlowerCluster& cluster);
  void Sway(FlowerCluster& cluster);

  std::vector<FlowerRecord> m_flowers;
  std::vector<FlowerCluster> m_clusters;
  CFlowerPlant m_plant;
  CGrassBlade m_blade;
  std::vector<int32_t> m_visible;  // clusters drawn since the last update
  bool m_drawFlowers = true;
  int32_t m_updateCounter = 0;
};

// The area of the face's polygon and, in `normal`, the unit normal of its first three corners
// (up for a face wound (0, 0, 0), (1, 0, 0), (1, 0, 1)).
float FaceAreaNormal(const TerrainFace& face, const CTerrainMesh& mesh, Vec3& normal);
// Even-odd test of the point against the closed outline.
bool PointInPolygon2D(const FlowerPoint2D& point, const std::vector<FlowerPoint2D>& outline);
// Where a flower is drawn: turned about the vertical, its height scaled, swayed with its cluster.
D3DMATRIX FlowerWorldMatrix(const FlowerRecord& flower, const Matrix3& sway);
// Greedy clusters of radius kClusterRadius in table order, each split into its detail lists.
std::vector<FlowerCluster> ClusterFlowers(const std::vector<FlowerRecord>& flowers);
