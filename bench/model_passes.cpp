// 32 models of about 2,000 triangles (the board's figures) drawn by their template objects
// through the model draw passes at 800 x 600, against the same triangles drawn as one raw batch
// from a vertex buffer of their own. Prints the frame time of both and their ratio.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "ProgramStart.h"
#include "core/CLevel.h"
#include "core/OffscreenDevice.h"
#include "core/CTemplateObject.h"
#include "core/qorScene.h"
#include "platform/d3d8/D3D8Extensions.h"
#include "render/CPMTemplate.h"
#include "render/PMWriter.h"
#include "BenchFigure.h"

namespace {

// Main writes one generated figure to a scratch folder, loads it back as a template and shares
// that among 32 objects, which are rendered one by one. It then copies the same triangles, already
// moved to their squares, into a vertex buffer and draws them with one call. Both ways go through
// frameMilliseconds with the same camera and clear colour. The pixel counts taken after each let a
// reader see whether the two covered a similar area.
constexpr int kWidth = 800, kHeight = 600, kFrames = 60, kModels = 32;

// Copied byte for byte into the vertex buffer, so the order of the fields must match the vertex
// format used for the batch: position, normal, one texture pair.
struct Vertex {
  Vec3 position, normal;
  float u, v;
};


// Reading a pixel back waits for the frames drawn before it.
size_t drawnPixels(IDirect3DDevice8* device) {
  IDirect3DSurface8* back = nullptr;
  device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
  std::vector<D3DCOLOR> pixels;
  d3d8::ReadSurface(back, &pixels);
  // GetBackBuffer added a reference, which has to be given back.
  back->Release();
  size_t drawn = 0;
  // The constant must equal the clear colour in frameMilliseconds without its alpha. A model pixel
  // of exactly that colour would count as background.
  for (D3DCOLOR p : pixels) drawn += (p & 0xFFFFFF) != 0x203040;
  return drawn;
}

// Draws two untimed frames, then 60 timed ones: 0.3 s in all would give 5 ms a frame.
template <typename DrawFrame>
double frameMilliseconds(IDirect3DDevice8* device, DrawFrame draw) {
  double start = 0.0;
  for (int frame = -2; frame < kFrames; ++frame) {
    if (frame == 0) {
      // Waits for the untimed frames, so that their work does not run into the measured time.
      drawnPixels(device);
      start = Seconds();
    }
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF203040, 1.0f, 0);
    device->BeginScene();
    draw();
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
  }
  // The clock may stop only once the last frames are finished. The cost of this read is part of
  // the result, spread over 60 frames, for both ways of drawing.
  drawnPixels(device);
  return (Seconds() - start) / kFrames * 1000.0;
}

}  // namespace

constexpr char kUsage[] =
    "usage: model_passes\n"
    "The board's 32 figures through the model draw passes against one raw batch.\n";

int main(int argc, char** argv) {
  if (std::optional<int> end = StartProgram(argc, argv, {kUsage, 0, 0})) return *end;
  ScratchFolder scratch("qor_bench_");
  EnterModelFolder(scratch);
  PMModel figure = Figure();
  WriteModel("models/figure.pm", figure);

  auto scene = std::make_unique<qorScene>();
  scene->LoadEmptyLevel("board");
  scene->SwitchLevel("board");
  if (!CreateOffscreenDevice(*scene, kWidth, kHeight) || !scene->CreateDeviceObjectsAll()) {
    std::fprintf(stderr, "no device\n");
    return 1;
  }
  IDirect3DDevice8* device = scene->GetDevice();
  CLevel* level = scene->GetLevel();
  CPMTemplate* model = scene->LoadTemplate("models\\figure", level, 0, true, false);
  level->ProcessPendingObjects(scene.get());
  // Set before the template's device objects are created on the next line.
  model->SetUseStaticBuffers(false);  // as the figures draw
  model->CreateDeviceObjects(device, scene.get());
  // The figures are owned here and never queued in the level, so they are drawn by the loop below.
  // Being declared after the scene, they are destroyed before it.
  std::vector<std::unique_ptr<CTemplateObject>> figures;
  for (int i = 0; i < kModels; ++i) {
    figures.push_back(std::make_unique<CTemplateObject>());
    figures.back()->SetTemplate(model);
    figures.back()->SetLocalMatrix(Matrix4().Translation(Square(i)));
    figures.back()->EnableClipDistance(false);
    figures.back()->CreateDeviceObjects(device, scene.get());
  }
  scene->SetFOVAndClipPlanes(60, 5, 20000);
  scene->LookAt(Vec3(-400, 700, -500), Vec3(-400, 0, 400), 0);

  int32_t triangles = 0;
  double passes = frameMilliseconds(device, [&] {
    // Reset in every frame, so the printed count is for one frame and not for all 62; a negative
    // result from Render counts as zero.
    triangles = 0;
    for (auto& object : figures) triangles += std::max(object->Render(device, scene.get()), 0);
  });
  size_t passPixels = drawnPixels(device);

  // The same world-space triangles, in one buffer, in one draw.
  std::vector<Vertex> raw;
  // Corners are taken from 2 down to 0, which reverses the winding, and the second texture
  // coordinate changes sign. Corner 2 reads f[4] and f[5]. The normal is straight up for every
  // vertex, not the figure's own.
  for (int i = 0; i < kModels; ++i)
    for (const PMTriangle& t : figure.triangles)
      for (int k = 2; k >= 0; --k)
        raw.push_back({figure.positions[t.corner[k]] + Square(i), Vec3(0, 1, 0), t.mapping.f[k * 2], -t.mapping.f[k * 2 + 1]});
  IDirect3DVertexBuffer8* buffer = nullptr;
  const DWORD fvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
  device->CreateVertexBuffer(UINT(raw.size() * sizeof(Vertex)), D3DUSAGE_WRITEONLY, fvf, D3DPOOL_MANAGED, &buffer);
  BYTE* data = nullptr;
  // An offset and size of 0 lock the whole buffer.
  buffer->Lock(0, 0, &data, 0);
  std::memcpy(data, raw.data(), raw.size() * sizeof(Vertex));
  buffer->Unlock();
  double batch = frameMilliseconds(device, [&] {
    // The vertices already include their square's offset; a world matrix left by a figure would
    // move them a second time.
    scene->SetMatrix(qorScene::kMatrixWorld, Matrix4());
    scene->ApplyTransforms(device);
    device->SetVertexShader(fvf);
    device->SetStreamSource(0, buffer, sizeof(Vertex));
    device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, UINT(raw.size() / 3));
  });
  size_t batchPixels = drawnPixels(device);
  // Unbinds the buffer first, since the device holds its own reference to a bound stream.
  device->SetStreamSource(0, nullptr, 0);
  buffer->Release();

  std::printf("%d models x %zu triangles at %d x %d, %d frames\n", kModels, figure.triangles.size(), kWidth, kHeight,
              kFrames);
  std::printf("model passes:  %7.2f ms a frame, %d triangles drawn, %zu pixels covered\n", passes, triangles, passPixels);
  std::printf("one raw batch: %7.2f ms a frame, %zu triangles drawn, %zu pixels covered\n", batch, raw.size() / 3,
              batchPixels);
  std::printf("ratio: %.2f\n", passes / batch);
  return 0;
}
