// 20 particle sources of 200 particles each, moved and drawn every frame on a headless 800 x 600
// device, in a scratch working directory. Prints the milliseconds per frame spent moving the
// particles, queueing their quads, and rendering the frame (queueing, sorting and drawing).
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "ProgramStart.h"
#include "ScratchFolder.h"
#include "core/CLevel.h"
#include "core/OffscreenDevice.h"
#include "core/WriteTGA24.h"
#include "core/qorScene.h"
#include "platform/d3d8/D3D8Extensions.h"
#include "render/CParticleSource.h"
#include "render/ParticleDefinition.h"

namespace {

// Main writes a particle definition and a sprite to a scratch folder, enters it, and starts 20
// sources in an empty level. Every frame is then split by four clock readings into moving,
// queueing and rendering. The sources are rendered twice a frame: once by hand, to time their
// queueing alone, and again as part of the scene's frame. The back buffer is checked at the end,
// and no times are printed if it is blank.
constexpr int kSources = 20, kParticles = 200, kFrames = 300, kWarmUp = 10;
constexpr UINT kWidth = 800, kHeight = 600;

double Seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Makes the parent folders first, as opening a stream does not create them. The stream is a
// temporary, so the file is closed by the time the function returns.
void Write(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Smoke that rises and spreads, fading with distance, and never runs out.
std::string definition() {
  ParticleDefinition d;
  // The whole count comes in one burst with nothing added later, which asks for 20 x 200 = 4000
  // particles in all.
  d.initialBurst = kParticles;
  d.particlesPerSecond = 0;
  d.widthMin = d.heightMin = 20;
  d.widthMax = d.heightMax = 40;
  d.maxDistance = 1e9f;
  d.red = 200;
  d.green = 180;
  d.blue = 160;
  return EncodeParticleDefinition(d);
}

// Stops at the first pixel that is not black, leaving alpha out. This works only because main sets
// a black background; any other colour would make an empty frame pass.
bool Drawn(IDirect3DDevice8* device) {
  IDirect3DSurface8* back = nullptr;
  device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
  std::vector<D3DCOLOR> pixels;
  d3d8::ReadSurface(back, &pixels);
  // Gives back the reference that GetBackBuffer added.
  back->Release();
  for (D3DCOLOR pixel : pixels)
    if (pixel & 0x00FFFFFF) return true;
  return false;
}

}  // namespace

constexpr char kUsage[] =
    "usage: particles\n"
    "20 particle sources of 200 particles moved and drawn: milliseconds a frame.\n";

int main(int argc, char** argv) {
  if (std::optional<int> end = StartProgram(argc, argv, {kUsage, 0, 0})) return *end;
  ScratchFolder scratch("qor_bench_particles_");
  const std::filesystem::path& work = scratch.Path();
  // Written by full path, before the folder is entered; the sources later open it by its bare
  // name.
  Write(work / "smoke.psf", definition());
  // A 16 x 16 white sprite, opaque.
  const std::vector<uint32_t> white(16 * 16, 0xFFFFFFFFu);
  std::filesystem::create_directories(work / "Textures" / "Sprite");
  WriteTGA32((work / "Textures" / "Sprite" / "fire.tga").c_str(), 16, 16, white.data());
  scratch.Enter();

  int status = 1;
  {
    qorScene scene;
    if (!CreateOffscreenDevice(scene, kWidth, kHeight) || !scene.LoadEmptyLevel("bench") || !scene.SwitchLevel("bench")) {
      std::fprintf(stderr, "no device or level\n");
      return 1;
    }
    scene.CreateDeviceObjectsAll();
    scene.SetFOVAndClipPlanes(60.0f, 5.0f, 20000.0f);
    scene.LookAt(Vec3(0, 300, -1500), Vec3(0, 300, 0), 0);
    scene.SetBGColor(true, 0xFF000000);
    CLevel* level = scene.GetLevel();
    std::vector<CParticleSource*> sources;
    for (int i = 0; i < kSources; ++i) {
      auto* source = new CParticleSource();
      if (!source->Start(&scene, "smoke.psf")) return 1;
      // Five columns 300 apart and four rows 200 apart, from x = -600 to 600 and y = 0 to 600.
      // Source 7 is in column 2 of row 1, at (0, 200, 0). The integer division i / 5 must happen
      // before the conversion to float.
      source->SetPlacement(Vec3(float(i % 5) * 300 - 600, float(i / 5) * 200, 0), Vec3(1, 1, 1), Matrix4());
      // The list below keeps plain pointers that are used until the end, so a source must not be
      // removed from the level when it runs empty.
      source->SetRemoveWhenEmpty(false);
      scene.AddObjectToLevel(source, level, true);
      sources.push_back(source);
    }
    // The sources enter the level before their first update, which is given that level.
    level->ProcessPendingObjects(&scene);
    for (CParticleSource* source : sources) source->InitialUpdate(&scene, level);

    double moving = 0, queueing = 0, rendering = 0;
    for (int frame = 0; frame < kWarmUp + kFrames; ++frame) {
      double start = Seconds();
      for (CParticleSource* source : sources) source->Update(&scene);
      double moved = Seconds();
      // The sources' own share of the render: their quads into the queue, drawn by no one.
      for (CParticleSource* source : sources) source->Render(scene.GetDevice(), &scene);
      // Empties the queue, so that the quads queued by hand are not drawn along with those
      // RenderFrame queues. The clearing is counted in the queueing time.
      scene.ClearSortedTriangles();
      double queued = Seconds();
      scene.RenderFrame();
      double rendered = Seconds();
      // The first 10 of the 310 frames run in full but are not added up, which is why the sums are
      // divided by 300.
      if (frame >= kWarmUp) {
        moving += moved - start;
        queueing += queued - moved;
        rendering += rendered - queued;
      }
    }
    // Counted after the last frame, so it shows how many particles are really there and not how
    // many were asked for.
    size_t particles = 0;
    for (CParticleSource* source : sources) particles += source->GetParticles().size();
    if (!Drawn(scene.GetDevice())) {
      std::fprintf(stderr, "nothing was drawn\n");
    } else {
      std::printf("%d sources, %zu particles, %d frames at %u x %u\n", kSources, particles, kFrames, kWidth, kHeight);
      std::printf("update  %.3f ms per frame\n", 1000 * moving / kFrames);
      std::printf("queue   %.3f ms per frame (the sources' quads alone)\n", 1000 * queueing / kFrames);
      std::printf("render  %.3f ms per frame (the frame: queue, sort, draw)\n", 1000 * rendering / kFrames);
      // The queueing time is left out because the rendered frame already contains that work. Sums
      // of 0.6 s moving and 1.5 s rendering would print 7 ms.
      std::printf("total   %.3f ms per frame (update and render)\n", 1000 * (moving + rendering) / kFrames);
      status = 0;
    }
  }
  return status;
}
