#pragma once
// The water of a level: every level has one, hidden until a script builds its ocean ("init")
// and shows it ("enable"). The surface is the ocean's displaced grid, rebuilt around the camera
// every frame and drawn up to nine times side by side with a far ring to the horizon; with
// environment-mapped bumps it shows images of the scene refracted below and mirrored above it,
// rendered off screen on alternate frames. It answers wave heights and cells for scripts.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/CSceneObject.h"
#include "core/TruncateSaturated.h"
#include "core/Vec3.h"
#include "platform/d3d8/d3d8.h"

class COceanFFTChoppy;
class CWaterRipples;
class ID3DXRenderToSurface;

// One indexed triangle-strip draw of the surface.
struct WaterStrip {
  uint32_t firstVertex;
  uint32_t vertexCount;
  uint32_t startIndex;
  uint32_t primitiveCount;
};

// The mesh column and row of the vertex that last fell into a world cell.
struct WaterCell {
  int32_t column = 0;
  int32_t row = 0;
};

// What "init" builds, with its defaults.
struct WaterParams {
  int32_t log2Size = 5;  // the grid is 2^log2Size cells each way
  float choppiness = -40.0f;
  float amplitude = 0.0008f;
  float windX = 30.0f, windZ = 10.0f;
  float patchX = 100.0f, patchZ = 100.0f;
  float heightScale = 300.0f;  // vertical scale of the drawn waves
  float worldScale = 300.0f;   // one cell spans worldScale x 64 / n world units
  bool cellMap = false;
  bool ripples = false;
};

// A drawn vertex of the surface and of the far ring: XYZ | NORMAL | DIFFUSE | TEX1.
struct WaterVertex {
  float x, y, z;
  float nx, ny, nz;
  D3DCOLOR diffuse;  // white; alpha is the foam
  float u, v;
};

class qorWater : public CSceneObject {
 public:
  static constexpr int kBumpFrames = 26;
  static constexpr DWORD kVertexFormat = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;

  // The level loader passes 0 and 1.
  qorWater(int32_t, int32_t);
  ~qorWater() override;

  bool ReleaseDeviceObjects() override;
  bool CreateDeviceObjects(IDirect3DDevice8* device, qorScene* scene) override;
  // Moves the waves on to the scene's time and starts foam where the grid folds.
  bool Update(qorScene* scene) override;
  // The surface, in the normal pass; the number of primitives drawn.
  int32_t Render(IDirect3DDevice8* device, qorScene* scene) override;
  // The console word "savebump" and its "help".
  bool OnCommand(qorScene* scene, int32_t id, void* data) override;
  // A sea switched off has no under: the sky and the rest stop asking it to hide.
  bool SetRenderable(bool renderable) override;
  // Light shafts, while the camera is under water.
  virtual int32_t RenderGodRays(IDirect3DDevice8* device, qorScene* scene);
  virtual bool ReservedWaterQuery() { return false; }

  // The images the bump-mapped surface shows, spread over two frames; called by the frame render.
  int32_t RenderOffscreenPass(IDirect3DDevice8* device, qorScene* scene);

  // Builds a new ocean in place of the old one. Sizes the grid cannot take and arguments that
  // are no numbers are replaced (and logged), so the sea is always finite.
  void Init(qorScene* scene, const WaterParams& params);
  // The plane the off-screen images are mirrored and cut at.
  void SetLevel(float height) { m_level = height; }
  float GetLevel() const { return m_level; }
  // The height of the drawn surface in the cell of (x, z); 0 before "init".
  float GetHeight(const Vec3& point) const;
  // {0, 0} without a cell map.
  WaterCell GetCell(float x, float z) const;
  // Set by the render while the camera is below the surface.
  bool IsUnderWater() const { return m_underWater != 0; }

  // A du/dv frame of the bump animation, 0 to 25; null when its file was missing.
  IDirect3DTexture8* GetBumpFrame(int frame) const { return m_bumpFrames[frame]; }
  // Null without "init".
  const COceanFFTChoppy* GetOcean() const { return m_ocean.get(); }
  // Null unless "init" asked for them.
  CWaterRipples* GetRipples() const { return m_ripples.get(); }
  int32_t GetSize() const { return m_size; }
  // The world length of one grid cell.
  float GetCellSize() const { return m_size ? m_worldScale * 64.0f / static_cast<float>(m_size) : 0.0f; }

  // The displaced grid around the camera, with its normals, foam and the height and cell maps;
  // the ripples only when asked for.
  void BuildSurface(qorScene* scene, float heightFactor, bool withRipples);
  // The drawn alpha of a vertex's foam amount.
  static D3DCOLOR FoamAlpha(float foam) { return static_cast<D3DCOLOR>(std::clamp(foam, 0.0f, 1.0f) * 255.0f); }
  // Writes the surface's vertices as drawn from the camera; returns the lowest y.
  float FillVertices(WaterVertex* out, const Vec3& camera, float uvScale) const;
  const std::vector<Vec3>& GetPositions() const { return m_positions; }
  const std::vector<Vec3>& GetNormals() const { return m_normals; }
  const std::vector<float>& GetFoamTimers() const { return m_foamTimer; }
  const std::vector<float>& GetFoamAmounts() const { return m_foamAmount; }
  const std::vector<uint16_t>& GetIndices() const { return m_indices; }
  const std::vector<WaterStrip>& GetStrips() const { return m_strips; }

  // Writes 31 frames of a 128 x 128 ocean for making bump maps; a file that cannot be written
  // is passed over.
  static void SaveBumpFrames(float wind, float scale, float minimum, float timeStep);

 private:
  // Simulation.
  void FreeSimulation();
  void SeedRipples();
  void UpdateFoamTimers(qorScene* scene);
  void BuildStripIndices(qorScene* scene);
  // Truncation toward zero, as the surface records its cells; the AND wraps negative ones.
  size_t CellIndex(float x, float z) const {
    float cell = GetCellSize();
    auto mask = static_cast<uint32_t>(m_size - 1);
    uint32_t column = static_cast<uint32_t>(TruncateSaturated(x / cell)) & mask;
    uint32_t row = static_cast<uint32_t>(TruncateSaturated(z / cell)) & mask;
    return static_cast<size_t>(row) * m_size + column;
  }
  void DisplaceVertices(const Vec3& camera, float heightFactor, bool withRipples);
  // With the height and cell maps and the foam that gathers and fades, in one pass.
  void ComputeNormals(qorScene* scene);
  // The foam events the scripts are told of.
  void HandOnFoamEvents(qorScene* scene);

  // Device objects.
  bool CreateTargets(IDirect3DDevice8* device, qorScene* scene);
  bool CreateQuadBuffer(IDirect3DDevice8* device, qorScene* scene);
  void LoadBumpFrames(IDirect3DDevice8* device, qorScene* scene);
  bool CreateSurfaceBuffers(IDirect3DDevice8* device, qorScene* scene);
  void ReleaseSurfaceBuffers();

  // Rendering.
  struct TileOffset {
    float x, z;
  };
  // A run of one strip's triangles, an even number from the strip's start so that it keeps
  // its winding, and the box its vertices span this frame.
  struct StripPiece {
    uint32_t strip, startIndex, primitiveCount;
    Vec3 boxMin, boxMax;
  };
  struct Pass;
  struct SavedStates;
  static SavedStates SaveStates(IDirect3DDevice8* device);
  static void RestoreStates(IDirect3DDevice8* device, qorScene* scene, const SavedStates& saved);
  std::vector<TileOffset> VisibleTiles(qorScene* scene) const;
  float FillVertexBuffer(qorScene* scene);
  void MeasureStripPieces();
  // Pieces wholly within reach of the camera are left out (none at 0).
  int32_t DrawTiles(IDirect3DDevice8* device, const std::vector<TileOffset>& tiles, const Vec3& camera = Vec3(),
                    float reach = 0.0f) const;
  int32_t DrawFarRing(IDirect3DDevice8* device, const Vec3& camera, float y) const;
  int32_t RenderBumpPasses(IDirect3DDevice8* device, qorScene* scene, const std::vector<TileOffset>& tiles,
                           float lowest, D3DCOLOR fogColour);
  void SetBumpPass(IDirect3DDevice8* device, qorScene* scene, const Pass& pass, bool ring, D3DCOLOR fogColour);
  int32_t RenderPlainPass(IDirect3DDevice8* device, qorScene* scene, const std::vector<TileOffset>& tiles);
  int32_t RenderFoam(IDirect3DDevice8* device, qorScene* scene, const std::vector<TileOffset>& tiles);
  bool AnyFoamShown() const;
  void SetSunLight(IDirect3DDevice8* device, const D3DLIGHT8& sun);
  IDirect3DTexture8* BumpFrame(qorScene* scene) const;

  // The off-screen images.
  bool BeginTarget(ID3DXRenderToSurface* renderer, IDirect3DTexture8* target, IDirect3DSurface8*& surface);
  void ClearTarget(IDirect3DDevice8* device, qorScene* scene, IDirect3DTexture8* target, D3DCOLOR colour);
  void RenderRefraction(IDirect3DDevice8* device, qorScene* scene);
  void RenderMirrored(IDirect3DDevice8* device, qorScene* scene, IDirect3DTexture8* target, D3DCOLOR clear,
                      bool skyOnly);
  void RenderBlur(IDirect3DDevice8* device, qorScene* scene);

  // God rays.
  IDirect3DTexture8* CausticFrame(IDirect3DDevice8* device, qorScene* scene);

  // Simulation state.
  float m_level = 0.0f;
  float m_heightScale = 300.0f;
  float m_worldScale = 300.0f;
  int32_t m_size = 0;  // n; the grid is n x n
  std::unique_ptr<COceanFFTChoppy> m_ocean;
  std::unique_ptr<CWaterRipples> m_ripples;
  std::vector<Vec3> m_positions;
  std::vector<Vec3> m_normals;
  std::vector<float> m_vertexFoam;
  std::vector<float> m_foamAmount;
  std::vector<float> m_foamTimer;
  std::vector<float> m_heightMap;
  std::vector<WaterCell> m_cellMap;
  uint32_t m_texelColumn = 0, m_texelRow = 0;  // the texel under vertex (0, 0) this frame
  std::vector<uint16_t> m_indices;
  std::vector<WaterStrip> m_strips;
  std::vector<StripPiece> m_pieces;
  uint8_t m_underWater = 0;
  uint32_t m_builds = 0;  // counts the oceans "init" made, so that a build sees one made under it

  // Device objects.
  IDirect3DVertexBuffer8* m_quadBuffer = nullptr;
  IDirect3DTexture8* m_reflection = nullptr;
  IDirect3DTexture8* m_blurredReflection = nullptr;
  IDirect3DTexture8* m_refraction = nullptr;
  IDirect3DTexture8* m_skyReflection = nullptr;
  std::array<IDirect3DTexture8*, kBumpFrames> m_bumpFrames{};
  IDirect3DVertexBuffer8* m_surfaceVB = nullptr;
  IDirect3DIndexBuffer8* m_surfaceIB = nullptr;
  UINT m_targetWidth = 0, m_targetHeight = 0;
  int32_t m_phase = 0;
  bool m_skyImageDrawn = false;  // the sky reflection holds more than its black clear
  uint32_t m_missingCaustics = 0;  // frames whose file was not found, not asked for again
};
