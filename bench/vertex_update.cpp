// 32 figures of 2,000 vertices skinned to 20 bones, posed at a new frame every frame, in a
// scratch working directory without a device. Prints the milliseconds per frame spent posing all
// of them, plainly and with a bone transform (the path that builds one matrix per bone).
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

#include "ProgramStart.h"
#include "ScratchFolder.h"
#include "core/CTemplateObject.h"
#include "core/qorScene.h"
#include "render/AlfWriter.h"
#include "render/CPMTemplate.h"
#include "render/PMWriter.h"

namespace {

// The untimed kWarmUp runs come on top of kRuns, so each measurement poses the figures 630 times
// and counts 600.
constexpr int kFigures = 32, kVertices = 2000, kBones = 20, kFrames = 30, kRuns = 600, kWarmUp = 30;

double Seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The stream is a temporary, closed at the end of its statement, so the file can be read as soon
// as this returns.
void Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// A column of vertices, bone b holding the b-th slice, each triangle over three neighbours.
PMModel Figure() {
  PMModel model;
  model.fixedMesh = true;
  for (int i = 0; i < kVertices; ++i)
    model.positions.push_back(Vec3(std::cos(i * 0.1f) * 10, i * 0.05f, std::sin(i * 0.1f) * 10));
  const float uv[3][2] = {{0, 0}, {1, 0}, {0, 1}};
  // The sum i + 2 is worked out as int, so it cannot wrap; the last triangle is 1997, 1998, 1999.
  for (uint16_t i = 0; i + 2 < kVertices; ++i)
    model.triangles.push_back(MakePMTriangle(i, i + 1, i + 2, 0, PMCornerMapping(uv)));
  model.materials.push_back(MakePMMaterial("skin", false));
  return model;
}

// Needs a figure that is already loaded, since the skin entries are made from the template's own
// vertices.
AlfAnimation Walk(const CPMTemplate& figure) {
  AlfAnimation walk = MakeAlfAnimation("walk");
  for (int b = 0; b < kBones; ++b) {
    std::vector<AlfMatrix> frames;
    // Each bone turns at its own rate: at frame 10 bone 0 has the angle 0.5 and bone 19 has 10,
    // while both are raised by 1.
    for (int f = 0; f < kFrames; ++f)
      frames.push_back(AlfMatrixFromEngine(Matrix4().RotationY(0.05f * f * (b + 1)) *
                                           Matrix4().Translation(0, 0.1f * f, 0)));
    AddAlfTrack(walk, "bone" + std::to_string(b), frames);
  }
  // Multiplying before dividing keeps the slices even: vertices 0 to 99 go to bone 0, and vertex
  // 1999 gives 39980 / 2000 = 19. More than kVertices vertices would yield a bone without a track.
  for (uint32_t i = 0; i < figure.GetNumVertices(); ++i)
    AddAlfSkin(walk, figure.GetVertices()[i], static_cast<uint8_t>(i * kBones / kVertices));
  return walk;
}

// Returns the mean for all objects together, not for one: 1.2 seconds over the 600 timed runs
// gives 2 ms. Both measurements start again at frame 0, so they pose the same frame numbers.
double poseAll(qorScene& scene, CPMTemplate& figure, std::vector<std::unique_ptr<CTemplateObject>>& objects) {
  double total = 0;
  for (int run = 0; run < kWarmUp + kRuns; ++run) {
    double start = Seconds();
    for (auto& object : objects) {
      object->SetFrame(static_cast<float>(run));
      figure.UpdateVertices(&scene, object.get());
    }
    if (run >= kWarmUp) total += Seconds() - start;
  }
  return total / kRuns * 1000.0;
}

}  // namespace

constexpr char kUsage[] =
    "usage: vertex_update\n"
    "32 skinned figures posed at a new frame every frame: milliseconds a frame.\n";

int main(int argc, char** argv) {
  if (std::optional<int> end = StartProgram(argc, argv, {kUsage, 0, 0})) return *end;
  ScratchFolder scratch("qor_bench_vertex_update_");
  const std::filesystem::path& work = scratch.Path();
  Write(work / "models" / "figure.pm", EncodePMFile(Figure()));
  scratch.Enter();
  qorScene scene;
  CPMTemplate figure("figure");
  if (!figure.Load(nullptr, "models\\figure.pm", &scene, 0, false)) return 1;
  // Written between the load, which supplies the vertices, and the lookup of "walk" below.
  Write(work / "animations" / "figure" / "walk.alf", EncodeAlfFile(Walk(figure)));
  int32_t walk = figure.FindAnimation("walk");
  if (walk < 0) return 1;
  // Declared after the figure and the scene, so the objects are destroyed before the template they
  // point to.
  std::vector<std::unique_ptr<CTemplateObject>> objects;
  for (int i = 0; i < kFigures; ++i) {
    objects.push_back(std::make_unique<CTemplateObject>());
    objects.back()->SetTemplate(&figure);
    objects.back()->CreateDeviceObjects(nullptr, &scene);
    objects.back()->SetAnimation(walk);
  }
  double plain = poseAll(scene, figure, objects);
  // The transform stays on the objects, so the plain measurement has to come first.
  for (auto& object : objects) object->AddBoneTrans("bone3", Matrix4().RotationX(0.3f));
  double bent = poseAll(scene, figure, objects);
  std::printf("posing %d figures of %d vertices, %d bones: %.3f ms per frame\n", kFigures, kVertices, kBones, plain);
  std::printf("the same with a bone transform: %.3f ms per frame\n", bent);
  return 0;
}
