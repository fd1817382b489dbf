// The flowers of a level: growing and clustering 20,000 flowers over a grass terrain and reading
// them back from their cache, then one frame of 2,000 visible flowers drawn by the flower manager
// against the same draws issued straight to the Direct3D 8 layer (the same meshes, states and
// world matrices, computed beforehand). Prints milliseconds and the CPU time of the submitting
// thread per frame; their ratio is what the manager adds. Other work on the machine comes and
// goes, so the two draw their frames in turn and the medians over many frames are reported.
#include <optional>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "../tests/effects/FlowerTerrain.h"
#include "ProgramStart.h"
#include "ScratchFolder.h"
#include "core/CLevel.h"
#include "core/Matrix3.h"
#include "core/OffscreenDevice.h"
#include "core/qorScene.h"
#include "effects/CFlowerManager.h"
#include "platform/crt/Rand.h"
#include "platform/d3d8/GL.h"
#include "platform/d3dx/ID3DXMesh.h"

namespace {

constexpr int kRuns = 15, kFrames = 120;
constexpr int kSquares = 125;       // of 160 flowers each
constexpr float kSquareSide = 202.4f;
constexpr int kClusters = 20, kPerCluster = 100;

double threadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// 25 x 5 grass squares side by side.
FlowerTerrain meadow() {
  FlowerTerrain terrain;
  const uint16_t grass = terrain.AddMaterial("grass");
  for (int i = 0; i < kSquares; ++i) {
    const float x = kSquareSide * (i % 25), z = kSquareSide * (i / 25);
    terrain.AddSquare(x, z, x + kSquareSide, z + kSquareSide, 0, grass);
  }
  return terrain;
}

void growAndRead() {
  const FlowerTerrain terrain = meadow();
  std::vector<double> grow, read;
  size_t flowers = 0, clusters = 0;
  for (int run = 0; run < kRuns; ++run) {
    CFlowerManager manager;
    crt::srand(1);
    double start = threadSeconds();
    manager.Generate(terrain);
    grow.push_back((threadSeconds() - start) * 1e3);
    flowers = manager.GetFlowers().size();
    clusters = manager.GetClusters().size();
    manager.SaveCache("meadow.gcf");
    start = threadSeconds();
    manager.LoadCache("meadow.gcf");
    read.push_back((threadSeconds() - start) * 1e3);
  }
  std::printf("%zu flowers in %zu clusters, medians of %d runs\n", flowers, clusters, kRuns);
  std::printf("grown and clustered: %7.2f ms (goal: under 200 ms)\n", median(grow));
  std::printf("read from the cache: %7.2f ms (goal: under 20 ms)\n", median(read));
}

// 20 clusters of 100 flowers on an arc 300 to 450 units ahead of a camera at the origin, all of
// them near enough to be drawn whole and opaque.
FlowerCache visibleFlowers() {
  FlowerCache cache;
  std::mt19937 random(3);
  std::uniform_real_distribution<float> around(-60.0f, 60.0f);
  for (int k = 0; k < kClusters; ++k) {
    const float angle = (float(k) / (kClusters - 1) - 0.5f) * 1.2f, reach = 300.0f + 150.0f * (k % 2);
    FlowerClusterLists& cluster = cache.clusters.emplace_back();
    cluster.centre = Vec3(reach * std::sin(angle), -40.0f, reach * std::cos(angle));
    for (int i = 0; i < kPerCluster; ++i) {
      cluster.lists[i * 3 / kPerCluster].push_back(int32_t(cache.positions.size()));
      cache.positions.push_back(cluster.centre + Vec3(around(random), 0.0f, around(random)));
    }
  }
  return cache;
}

// What the manager draws one flower with, taken from its records and meshes beforehand.
struct StraightDraw {
  D3DMATRIX world;
  ID3DXMesh* mesh;
  std::vector<DWORD> indices;
};

std::vector<StraightDraw> sameDraws(CFlowerManager& manager) {
  std::vector<StraightDraw> draws;
  for (const FlowerCluster& cluster : manager.GetClusters()) {
    Matrix3 sway;
    sway.FromQuaternion(cluster.current);
    for (const auto& list : cluster.lists)
      for (int32_t index : list) {
        const FlowerRecord& flower = manager.GetFlowers()[index];
        StraightDraw draw{FlowerWorldMatrix(flower, sway), flower.mesh->GetDeviceMesh(), {}};
        BYTE* locked = nullptr;
        draw.mesh->LockIndexBuffer(0, &locked);
        const WORD* wide = reinterpret_cast<const WORD*>(locked);
        draw.indices.assign(wide, wide + draw.mesh->GetNumFaces() * 3);
        draw.mesh->UnlockIndexBuffer();
        draws.push_back(std::move(draw));
      }
  }
  return draws;
}

double straightFrame(IDirect3DDevice8* device, const std::vector<StraightDraw>& draws) {
  const double start = threadSeconds();
  for (const StraightDraw& draw : draws) {
    device->SetTransform(D3DTS_WORLD, &draw.world);
    BYTE* vertices = nullptr;
    draw.mesh->LockVertexBuffer(0, &vertices);
    device->SetVertexShader(draw.mesh->GetFVF());
    device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, draw.mesh->GetNumVertices(), draw.mesh->GetNumFaces(),
                                   draw.indices.data(), D3DFMT_INDEX32, vertices, draw.mesh->GetNumBytesPerVertex());
    draw.mesh->UnlockVertexBuffer();
  }
  return threadSeconds() - start;
}

double Frame(qorScene& scene, const std::function<double()>& draw) {
  IDirect3DDevice8* device = scene.GetDevice();
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF6080A0, 1.0f, 0);
  device->BeginScene();
  const double cpu = draw();
  device->EndScene();
  device->Present(nullptr, nullptr, nullptr, nullptr);
  glFinish();
  return cpu;
}

bool drawVisible(qorScene& scene) {
  std::string bytes = EncodeFlowerCache(visibleFlowers());
  CFlowerManager manager;
  FILE* file = std::fopen("visible.gcf", "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  if (!manager.LoadCache("visible.gcf")) return false;
  IDirect3DDevice8* device = scene.GetDevice();
  manager.GetBlade().Create(device);
  manager.GetPlant().Create(device);
  scene.SetFOVAndClipPlanes(70, 5, 20000);
  scene.LookAt(Vec3(0, 0, 0), Vec3(0, -40, 400), 0);
  const std::vector<StraightDraw> draws = sameDraws(manager);
  int32_t triangles = 0;
  auto managed = [&] {
    const double start = threadSeconds();
    triangles = manager.Draw(device, &scene);
    return threadSeconds() - start;
  };
  auto straight = [&] { return straightFrame(device, draws); };
  Frame(scene, managed);  // builds the programs
  Frame(scene, straight);
  std::vector<double> managerMs, straightMs, ratios;
  for (int frame = 0; frame < kFrames; ++frame) {
    // In turn, so that neither always meets the same caches.
    const bool managerFirst = frame % 2 == 0;
    const double a = Frame(scene, managerFirst ? std::function<double()>(managed) : straight);
    const double b = Frame(scene, managerFirst ? std::function<double()>(straight) : managed);
    const double m = managerFirst ? a : b, s = managerFirst ? b : a;
    managerMs.push_back(m * 1e3);
    straightMs.push_back(s * 1e3);
    ratios.push_back(m / s);
  }
  std::printf("%zu flowers drawn, %d triangles a frame, medians of %d frames each, drawn in turn\n", draws.size(),
              triangles, kFrames);
  std::printf("flower manager:       %7.3f ms CPU a frame\n", median(managerMs));
  std::printf("straight to the layer: %6.3f ms CPU a frame\n", median(straightMs));
  std::printf("ratio (manager / straight, median of the frame pairs): %.2f (goal: at most 1.3)\n", median(ratios));
  return true;
}

}  // namespace

constexpr char kUsage[] =
    "usage: flowers\n"
    "Growing, caching and drawing a level's flowers against the same draws made straight.\n";

int main(int argc, char** argv) {
  if (std::optional<int> end = StartProgram(argc, argv, {kUsage, 0, 0})) return *end;
  ScratchFolder root("qor_bench_flowers_");
  root.Enter();
  int status = 1;
  {
    growAndRead();
    qorScene scene;
    if (CreateOffscreenDevice(scene, 800, 600) && drawVisible(scene)) status = 0;
    else std::fprintf(stderr, "no device, or the visible flowers were not read\n");
  }
  return status;
}
