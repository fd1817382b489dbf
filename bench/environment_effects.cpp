// The environment effects that move every frame, on the generated desert arena as the level's
// static ground: an emitter's 15 pieces of litter moved and rebuilt as decals on that ground, a
// flock of 64 members, and a 10 x 10 cloth of constrained particles at three iterations. Prints
// the milliseconds each takes a frame and its share of a 33 ms frame.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "Product.h"
#include "ProgramStart.h"
#include "RunDirectory.h"
#include "ScratchFolder.h"
#include "core/CConstraintParticles.h"
#include "core/CGameplay.h"
#include "core/CLevel.h"
#include "core/CTemplateObject.h"
#include "core/CWindVortex.h"
#include "core/HitInfo.h"
#include "core/OffscreenDevice.h"
#include "core/SphereContact.h"
#include "core/qorScene.h"
#include "effects/CFlock.h"
#include "effects/CFlyingPapers.h"
#include "platform/crt/Rand.h"
#include "render/CPMTemplate.h"

namespace {

// Main generates the desert model into a scratch folder, enters it, and opens an offscreen scene
// with one empty level. The ground mesh and a sampled floor go into that level first, because the
// litter and the cloth need something to rest on. Papers, Flock and Cloth then add their own
// objects to the same level and hand a step to Measure, which calls it directly instead of running
// whole scene frames. The returned milliseconds are summed for the last line of output.
constexpr int kFrames = 300, kWarmUp = 20;
// The base of the printed percentages: the 10 % goal for all three together is 3.3 ms.
constexpr double kFrameBudget = 33.0;

// A steady clock cannot jump back when the system time is set; only differences between two
// readings mean anything.
double Seconds() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// The arena's mesh answers line tests but no swept spheres: this floor answers them from the
// mesh's heights, sampled once on a grid, so that the papers and the cloth rest on the ground
// at the cost of a collider rather than of a line test through every triangle.
class SceneryFloor : public CSceneObject {
 public:
  // 96 cells a side need 97 samples a side, so the constructor makes 97 x 97 = 9409 line tests,
  // once.
  static constexpr int kCells = 96;

  // The ground must already have its template here, since the line tests run in the constructor;
  // the pointer is not kept afterwards.
  SceneryFloor(CSceneObject* ground, const Vec3& low, const Vec3& high) : m_low(low), m_high(high) {
    // Grid points whose line misses the mesh keep the bottom of the box as their height.
    m_heights.resize((kCells + 1) * (kCells + 1), low.y);
    for (int j = 0; j <= kCells; ++j)
      for (int i = 0; i <= kCells; ++i) {
        // The line runs from 10 above the box to 10 below it, so that surfaces lying exactly on
        // its top or bottom are still crossed.
        Vec3 top(Lerp(low.x, high.x, i), high.y + 10, Lerp(low.z, high.z, j));
        HitInfo hit;
        if (ground->IntersectLine(hit, top, Vec3(top.x, low.y - 10, top.z))) m_heights[j * (kCells + 1) + i] = hit.point.y;
      }
  }
  bool ReleaseDeviceObjects() override { return true; }
  bool CreateDeviceObjects(IDirect3DDevice8*, qorScene*) override { return true; }
  bool Update(qorScene*) override { return true; }
  int32_t Render(IDirect3DDevice8*, qorScene*) override { return 0; }
  // Depth is measured straight down, and the normal points up even on a slope. With radius 5 and
  // the centre 3 above the floor, depth is 2 and the contact point lies 5 - 2 = 3 below the
  // centre, on the floor. A centre 1 below the floor gives depth 6 and a point 1 above it.
  // Contacts are appended to whatever the list already holds.
  void CollideSphere(const Vec3& position, const Vec3&, float radius, std::vector<SphereContact>& contacts) override {
    float depth = radius - (position.y - Height(position.x, position.z));
    if (depth <= 0) return;
    SphereContact contact;
    contact.point = position - Vec3(0, radius - depth, 0);
    contact.normal = Vec3(0, 1, 0);
    contact.depth = depth;
    contacts.push_back(contact);
  }

 private:
  static float Lerp(float a, float b, int i) { return a + (b - a) * float(i) / kCells; }
  // Blends the four samples around the point, first along x, then along z. Points outside the box
  // take the height of its nearest edge. The box must have some extent in x and z, as both are
  // divisors.
  float Height(float x, float z) const {
    // Stopping just short of 96 keeps i at 95 or less, so that i + 1 is at most 96, the last
    // sample of a row.
    float u = std::clamp((x - m_low.x) / (m_high.x - m_low.x) * kCells, 0.0f, kCells - 0.001f);
    float v = std::clamp((z - m_low.z) / (m_high.z - m_low.z) * kCells, 0.0f, kCells - 0.001f);
    int i = int(u), j = int(v);
    float fu = u - i, fv = v - j;
    auto at = [this](int a, int b) { return m_heights[b * (kCells + 1) + a]; };
    return (at(i, j) * (1 - fu) + at(i + 1, j) * fu) * (1 - fv) + (at(i, j + 1) * (1 - fu) + at(i + 1, j + 1) * fu) * fv;
  }

  Vec3 m_low, m_high;
  // Rows run along x, one row for each step in z: sample (i, j) is at j * 97 + i.
  std::vector<float> m_heights;
};

bool MakeArena(const std::filesystem::path& root) {
  std::vector<contentgen::Product> sands;
  for (contentgen::Product& product : contentgen::AllProducts())
    if (product.name == "arena sands") sands.push_back(product);
  return !sands.empty() && contentgen::Generate(root.string(), sands, "bench", 1).ok;
}

// The template is set before the floor is built, because the floor samples the ground at once. The
// model's box serves as the floor's bounds unchanged, so moving the ground would need the bounds
// moved too.
CSceneObject* placeGround(qorScene& scene, CLevel* level) {
  CPMTemplate* model = scene.LoadTemplate("models\\sands", level, 0, true, false);
  level->ProcessPendingObjects(&scene);
  if (!model) return nullptr;
  auto* ground = new CTemplateObject;
  ground->SetTemplate(model);
  auto* floor = new SceneryFloor(ground, model->GetBoxMin(), model->GetBoxMax());
  std::printf("the arena: %u triangles\n", model->GetNumTriangles());
  // The casts give the braced list one element type, without which the loop would not compile.
  for (CSceneObject* object : {static_cast<CSceneObject*>(ground), static_cast<CSceneObject*>(floor)}) {
    level->QueueObject(object, true);
    level->AddStaticObject(object);
  }
  level->ProcessPendingObjects(&scene);
  return ground;
}

// Runs the step over the frames and prints its cost; the milliseconds a frame.
template <typename Step>
double Measure(const char* what, Step step) {
  double total = 0;
  for (int frame = 0; frame < kWarmUp + kFrames; ++frame) {
    double start = Seconds();
    step();
    // Each step is timed by itself and the first 20 are left out: of 320 calls, 300 count. A total
    // of 0.3 s gives 1 ms a frame, or 3.03 % of the budget.
    if (frame >= kWarmUp) total += Seconds() - start;
  }
  double ms = 1000.0 * total / kFrames;
  std::printf("%-44s %7.3f ms a frame, %5.2f %% of %.0f ms\n", what, ms, 100.0 * ms / kFrameBudget, kFrameBudget);
  return ms;
}

double Papers(qorScene& scene) {
  // Seeded before the papers are created, so that their random draws start from the same point in
  // every run.
  crt::srand(1);
  if (!CreateFlyingPapers(&scene)) return -1;
  // The creating function reports only success, so the object is looked up among the level's
  // objects by its type.
  CFlyingPapers* papers = nullptr;
  for (const CLevel::ObjectEntry& entry : scene.GetLevel()->GetObjects())
    if (auto* found = dynamic_cast<CFlyingPapers*>(entry.object)) papers = found;
  // A whirl over the board keeps the litter moving.
  CWindVortex vortex(Vec3(-400, 0, 400), 200, 300, 600, 20, 0.3f, 1e9f, 1);
  scene.GetWindAffectors()->AddAffector(&vortex);
  // These untimed updates come before the count below, which is taken once and not refreshed
  // during the measurement.
  for (int i = 0; i < 200; ++i) papers->Update(&scene);
  int active = 0;
  for (const auto& piece : papers->GetPieces()) active += piece->IsActive() && !piece->IsPlacing();
  size_t triangles = 0;
  double ms = Measure("15 pieces of litter: move, rebuild, queue", [&] {
    papers->Update(&scene);
    papers->Render(scene.GetDevice(), &scene);
    // Overwritten every step, so the printed number is that of the last frame.
    triangles = scene.GetSortedTriangles().GetCount();
    // Nothing draws the queue here; without the clearing, triangles would pile up from step to
    // step.
    scene.ClearSortedTriangles();
  });
  std::printf("%44s %d pieces on the ground, %zu decal triangles a frame\n", "", active, triangles);
  return ms;
}

double Flock(qorScene& scene) {
  CLevel* level = scene.GetLevel();
  auto* flock = new CFlock;
  level->QueueObject(flock, true);
  // A fixed seed gives the flock the same starting places in every run.
  std::mt19937 spread(5);
  std::uniform_real_distribution<float> across(-2000, 2000), height(-1400, -200);
  for (int i = 0; i < CFlock::kMaxMembers; ++i) {
    auto* bird = new CTemplateObject;
    bird->SetLocalMatrix(Matrix4().Translation(across(spread), height(spread), across(spread)));
    level->QueueObject(bird, true);
    flock->AddMember(&scene, bird);
  }
  level->ProcessPendingObjects(&scene);
  // The 64 in the label is plain text and has to follow kMaxMembers if that changes.
  return Measure("a flock of 64", [&] { flock->Update(&scene); });
}

double Cloth(qorScene& scene) {
  auto* owner = new CTemplateObject;
  scene.GetLevel()->QueueObject(owner, true);
  scene.GetLevel()->ProcessPendingObjects(&scene);
  CConstraintParticles& cloth = owner->GetConstraintParticles();
  cloth.Enable(true);
  const int n = 10;
  const float spacing = 30;
  // Particles are known by name, such as "3,4", and the constraints below must spell the names the
  // same way.
  auto name = [](int i, int j) { return std::to_string(i) + "," + std::to_string(j); };
  // Hung over the board's corner, low enough for its hem to drag on the dais.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      cloth.AddParticle(name(i, j), Vec3(-150 + i * spacing, 200, -150 + j * spacing), (j == 0 && (i == 0 || i == n - 1)) ? 0 : 1,
                        5);
  // 9 x 10 constraints along i and 10 x 9 along j make 180. Their length equals the grid spacing,
  // so the cloth starts unstretched.
  int hard = 0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      if (i + 1 < n) cloth.AddConstraint("h", name(i, j), name(i + 1, j), spacing), ++hard;
      if (j + 1 < n) cloth.AddConstraint("v", name(i, j), name(i, j + 1), spacing), ++hard;
    }
  std::printf("%44s %d hard constraints\n", "", hard);
  // The step is fixed at 0.033 s, whatever the iteration really took. The three iterations in the
  // label are not set here.
  return Measure("a 10 x 10 cloth, three iterations", [&] { cloth.Iterate(&scene, 0.033f); });
}

}  // namespace

constexpr char kUsage[] =
    "usage: environment_effects\n"
    "The litter, a flock and a cloth over the desert arena: milliseconds a frame each.\n";

int main(int argc, char** argv) {
  if (std::optional<int> end = StartProgram(argc, argv, {kUsage, 0, 0})) return *end;
  ScratchFolder root("qor_bench_effects_");
  if (!MakeArena(root.Path())) {
    std::fprintf(stderr, "the arena was not made\n");
    return 1;
  }
  root.Enter();
  // Becomes 0 only after all three measurements have been printed.
  int status = 1;
  {
    // The inner block destroys the scene before the scratch folder goes out of scope.
    qorScene scene;
    if (CreateOffscreenDevice(scene, 800, 600) && scene.LoadEmptyLevel("bench") && scene.SwitchLevel("bench")) {
      CLevel* level = scene.GetLevel();
      scene.SetGame(std::make_unique<CGameplay>());
      if (placeGround(scene, level)) {
        scene.CreateDeviceObjectsAll();
        scene.SetFOVAndClipPlanes(70, 5, 20000);
        scene.LookAt(Vec3(-400, 500, -700), Vec3(-400, 0, 300), 0);
        double total = Papers(scene) + Flock(scene) + Cloth(scene);
        std::printf("%-44s %7.3f ms a frame, %5.2f %% of %.0f ms (goal: under 10 %%)\n", "together", total,
                    100.0 * total / kFrameBudget, kFrameBudget);
        status = 0;
      } else {
        std::fprintf(stderr, "no arena model\n");
      }
    } else {
      std::fprintf(stderr, "no device or level\n");
    }
  }
  return status;
}
