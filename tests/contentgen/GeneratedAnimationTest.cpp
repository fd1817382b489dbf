// The figures' animations as the engine's template skins them: each clip does what its name
// says, on the board and not through it, and a fallen gown folds onto the board.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <fstream>
#include <iterator>
#include <memory>

#include "../platform/ScratchDirectory.h"
#include "ContentTestUtil.h"
#include "core/CTemplateObject.h"
#include "core/qorScene.h"
#include "render/AlfFormat.h"
#include "render/CPMTemplate.h"

namespace {

struct Shape {
  std::vector<Vec3> points;
  float lowY = 1e9f, highY = -1e9f, farZ = -1e9f;
};

class GeneratedAnimations : public ::testing::Test {
 protected:
  void SetUp() override { content_test::LinkRunFolders(scratch.Root()); }
  bool Open(const std::string& name) {
    model = std::make_unique<CPMTemplate>(name);
    if (!model->Load(nullptr, "models\\" + name + ".pm", nullptr, 0, false)) return false;
    object = std::make_unique<CTemplateObject>();
    object->SetTemplate(model.get());
    return object->CreateDeviceObjects(nullptr, nullptr) && object->GetObjectVertexCount() == model->GetNumVertices();
  }
  // The object's vertices at a frame of the animation.
  Shape At(int32_t animation, int32_t frame) {
    model->ApplyAnimationFrame(*model->GetAnimation(animation), frame, object.get());
    Shape shape;
    const Vec4* v = object->GetObjectVertices();
    for (uint32_t i = 0; i < object->GetObjectVertexCount(); ++i) {
      shape.points.emplace_back(v[i].x, v[i].y, v[i].z);
      shape.lowY = std::min(shape.lowY, v[i].y), shape.highY = std::max(shape.highY, v[i].y);
      shape.farZ = std::max(shape.farZ, v[i].z);
    }
    return shape;
  }
  static float Apart(const Shape& a, const Shape& b) {
    float most = 0;
    for (size_t i = 0; i < a.points.size(); ++i) most = std::max(most, (a.points[i] - b.points[i]).Length());
    return most;
  }

  ScratchDirectory scratch;
  std::unique_ptr<CPMTemplate> model;
  std::unique_ptr<CTemplateObject> object;
};

TEST_F(GeneratedAnimations, EveryClipDoesWhatItsNameSaysAboveTheBoard) {
  const struct {
    const char* name;
    const char* jump;  // the knights' way over the board
  } figures[] = {{"pawn", nullptr},  {"skeleton", nullptr}, {"dwarf", nullptr},   {"golem", nullptr},
                 {"pegasus", "fly"}, {"werewolf", "leap"},  {"elf", nullptr},     {"vampire", nullptr},
                 {"queen", nullptr}, {"witch", nullptr},    {"king", nullptr},    {"necromancer", nullptr}};
  for (const auto& figure : figures) {
    SCOPED_TRACE(figure.name);
    ASSERT_TRUE(Open(figure.name));
    float height = model->GetBoxMax().y;
    std::vector<std::string> clips = {"idle", "walk", "attack", "hit", "die", "rise"};
    if (figure.jump) clips.push_back(figure.jump);
    std::map<std::string, std::vector<Shape>> frames;
    for (const std::string& clip : clips) {
      SCOPED_TRACE(clip);
      int32_t animation = model->FindAnimation(clip);
      ASSERT_GE(animation, 0);
      int32_t count = model->GetNumFrames(animation);
      EXPECT_GE(count, 15);  // half a second at least, long enough to read
      for (int32_t f = 0; f < count; ++f) {
        frames[clip].push_back(At(animation, f));
        EXPECT_GE(frames[clip].back().lowY, -3.0f) << "frame " << f;  // nothing sinks into the board
      }
    }
    const Shape& rest = frames["idle"].front();
    // Loops close: the last frame leads on to the first as any frame leads to the next.
    for (const char* loop : {"idle", "walk"}) {
      const std::vector<Shape>& f = frames[loop];
      float step = 0;
      for (size_t i = 1; i < f.size(); ++i) step = std::max(step, Apart(f[i - 1], f[i]));
      EXPECT_LE(Apart(f.back(), f.front()), step * 1.5f + 0.1f) << loop;
      EXPECT_GT(step, 0.05f) << loop << " does not move";
    }
    EXPECT_GE(std::max_element(frames["attack"].begin(), frames["attack"].end(),
                               [](const Shape& a, const Shape& b) { return a.farZ < b.farZ; })->farZ,
              rest.farZ + 8)
        << "the attack reaches forward";
    EXPECT_LT(Apart(frames["hit"].back(), frames["hit"].front()), 1.0f) << "the hit recovers";
    EXPECT_LT(frames["die"].back().highY, height * 0.5f) << "the dead lie down";
    EXPECT_LT(Apart(frames["rise"].front(), frames["die"].back()), 0.5f) << "rising starts where dying ends";
    EXPECT_GT(frames["rise"].back().highY, height * 0.9f) << "and ends standing";
    if (figure.jump) {
      const std::vector<Shape>& jump = frames[figure.jump];
      EXPECT_GT(jump[jump.size() / 2].lowY, 30.0f) << "in the air at its middle";
      EXPECT_LT(jump.back().lowY, 3.0f) << "and back on the ground";
    }
  }
}

// A figure in a long gown falls on its back and its gown folds down onto the board: the hem's
// underside, which faced the board as it stood, faces the board still, rather than standing out
// sideways like the open end of a tipped bottle. The hem is what the animation moves with its
// bone of that name.
TEST_F(GeneratedAnimations, AFallenGownFoldsOntoTheBoardAndShowsNoHem) {
  for (const char* name : {"elf", "queen", "witch", "king", "necromancer"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(Open(name));
    std::ifstream file(scratch.Root() / "animations" / name / "die.alf", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), {});
    std::unique_ptr<AlfAnimation> die = ParseAlfAnimation(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ASSERT_NE(die, nullptr);
    int hem = -1;
    for (size_t t = 0; t < die->tracks.size(); ++t)
      if (std::string(die->tracks[t].record.bone) == "hem") hem = int(t);
    ASSERT_GE(hem, 0);
    const Shape standing = At(model->FindAnimation("idle"), 0);
    const int32_t dying = model->FindAnimation("die");
    const Shape fallen = At(dying, model->GetNumFrames(dying) - 1);
    auto up = [](const Shape& shape, const PMTriangle& t) {
      const Vec3 &a = shape.points[t.corner[0]], &b = shape.points[t.corner[1]], &c = shape.points[t.corner[2]];
      Vec3 e1 = b - a, e2 = c - a;
      return Vec3(e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x).Normalized().y;
    };
    // The file's winding, outward or inward, read off the highest triangle: it faces up.
    const PMTriangle* triangles = model->GetTriangles();
    uint32_t top = 0;
    for (uint32_t i = 0; i < model->GetNumTriangles(); ++i)
      if (standing.points[triangles[i].corner[0]].y > standing.points[triangles[top].corner[0]].y) top = i;
    const float outward = up(standing, triangles[top]) > 0 ? 1.0f : -1.0f;
    int underside = 0, facingDown = 0;
    for (uint32_t i = 0; i < model->GetNumTriangles(); ++i) {
      const PMTriangle& t = triangles[i];
      bool onHem = std::all_of(t.corner, t.corner + 3, [&](uint16_t v) { return die->skins[v].track == hem; });
      if (!onHem || outward * up(standing, t) > -0.9f) continue;
      ++underside;
      facingDown += outward * up(fallen, t) < -0.5f;
    }
    EXPECT_GT(underside, 10);
    EXPECT_EQ(facingDown, underside);
  }
}

}  // namespace
