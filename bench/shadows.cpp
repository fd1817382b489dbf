// 32 figures (the board's) casting decal shadows onto the board at 800 x 600: whole scene frames
// with a shadow slot for every figure, unblurred and blurred, against the same frames with no
// slots. Prints the frame times and their ratios.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "BenchFigure.h"
#include "ProgramStart.h"
#include "core/CLevel.h"
#include "core/OffscreenDevice.h"
#include "core/CTemplateObject.h"
#include "core/qorScene.h"
#include "platform/d3d8/D3D8Extensions.h"
#include "render/CPMTemplate.h"
#include "render/qorShadowManager.h"

namespace {

constexpr int kWidth = 800, kHeight = 600, kFrames = 60, kFigures = 32;

// A figure that asks for a shadow when the scene makes its device objects.
class Figure32 : public CTemplateObject {
 public:
  bool CreateDeviceObjects(IDirect3DDevice8* device, qorScene* scene) override {
    bool made = CTemplateObject::CreateDeviceObjects(device, scene);
    shadow = scene->GetShadowManager()->AllocateShadow();
    SetId(shadow);
    return made;
  }
  int32_t shadow = -1;
};

// Milliseconds a frame of the board and its figures, with that many decal shadow slots.
double boardFrame(int slots, bool blur) {
  auto scene = OpenBoardLevel(kWidth, kHeight, {{"MaxDecaledShadows", std::to_string(slots)},
                                                 {"BlurDecaledShadows", blur ? "1" : "0"}});
  CLevel* level = scene->GetLevel();
  CPMTemplate* figure = PlaceBoard(*scene);
  std::vector<Figure32*> figures;
  for (int i = 0; i < kFigures; ++i) {
    figures.push_back(new Figure32());
    figures.back()->SetTemplate(figure);
    figures.back()->SetLocalMatrix(Matrix4().Translation(Square(i)));
    figures.back()->EnableClipDistance(false);
    level->QueueObject(figures.back(), true);
  }
  level->ProcessPendingObjects(scene.get());
  scene->CreateDeviceObjectsAll();
  scene->SetFOVAndClipPlanes(60, 5, 20000);
  scene->LookAt(Vec3(-400, 700, -500), Vec3(-400, 0, 400), 0);
  qorShadowManager* shadows = scene->GetShadowManager();
  shadows->SetLightDirection(Vec3(0.5f, -1, 0.3f));
  shadows->SetLightColor(1, 1, 1, 1);
  IDirect3DDevice8* device = scene->GetDevice();

  double start = 0.0;
  for (int frame = -40; frame < kFrames; ++frame) {
    // The blur setting is read on the 32nd update.
    if (frame == 0) {
      Finish(device);
      start = Seconds();
    }
    shadows->Update(scene.get());
    for (Figure32* f : figures) shadows->SetCaster(f->shadow, qorShadowManager::kDecalShadow, f);
    scene->RenderFrame();
  }
  Finish(device);
  double ms = (Seconds() - start) / kFrames * 1000.0;
  size_t placed = 0;
  for (const auto& record : shadows->GetRecords()) placed += record.slot >= 0;
  std::printf("%2d slots: %7.2f ms a frame, %zu records of %zu shadowed, blur %s\n", slots, ms, placed,
              shadows->GetRecords().size(), shadows->IsBlurAvailable() && shadows->GetBlurDecaledShadows() ? "on" : "off");
  return ms;
}

}  // namespace

constexpr char kUsage[] =
    "usage: shadows\n"
    "The board's 32 figures casting decal shadows, blurred and not, against no shadows.\n";

int main(int argc, char** argv) {
  if (std::optional<int> end = StartProgram(argc, argv, {kUsage, 0, 0})) return *end;
  ScratchFolder scratch("qor_bench_");
  EnterModelFolder(scratch);
  WriteModel("models/figure.pm", Figure());
  WriteModel("models/board.pm", BoardModel());

  std::printf("%d figures x %zu triangles on a board at %d x %d, %d frames\n", kFigures, Figure().triangles.size(),
              kWidth, kHeight, kFrames);
  double off = boardFrame(0, false);
  double sharp = boardFrame(kFigures, false);
  double blurred = boardFrame(kFigures, true);
  std::printf("shadows on / off: %.2f unblurred, %.2f blurred\n", sharp / off, blurred / off);
  return 0;
}
