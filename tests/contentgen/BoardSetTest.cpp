// The board's set on an engine stage: each figure of a FEN placement on its square as the model
// of its side, facing the other side, and placements that are not eight ranks of eight refused.
#include <gtest/gtest.h>

#include "../platform/ScratchDirectory.h"
#include "ContentTestUtil.h"
#include "core/CTemplateObject.h"
#include "render/CPMTemplate.h"
#include "stage/BoardSet.h"

namespace {

using namespace contentgen;

class BoardSetOnStage : public ::testing::Test {
 protected:
  void SetUp() override {
    // The links go in before the stage opens, so that the generated models can be found under the
    // scratch root by then.
    content_test::LinkRunFolders(scratch.Root());
    ASSERT_TRUE(stage.Open());
  }

  // Declared before the stage, so it is built first and destroyed last: the directory outlives the
  // stage.
  ScratchDirectory scratch;
  EngineStage stage{64, 64};
  // Indexed by rank * 8 + file, both from 0; a null entry is an empty square.
  PlacedFigures figures;
};

TEST_F(BoardSetOnStage, TheStartPositionStandsEachSideOnItsRanksFacingTheOther) {
  ASSERT_TRUE(PlacePosition(stage, kStartPosition, figures));
  // Centres follow x = -800 + (file + 0.5) * 100 and z = (rank + 0.5) * 100: file 4, rank 1 gives
  // (-350, 0, 150).
  const struct {
    int file, rank;
    const char* model;
    Vec3 centre;
  } squares[] = {
      {0, 0, "dwarf", {-750, 0, 50}},        {1, 0, "pegasus", {-650, 0, 50}}, {2, 0, "elf", {-550, 0, 50}},
      {3, 0, "queen", {-450, 0, 50}},        {4, 0, "king", {-350, 0, 50}},    {4, 1, "pawn", {-350, 0, 150}},
      {5, 6, "skeleton", {-250, 0, 650}},    {7, 7, "golem", {-50, 0, 750}},   {6, 7, "werewolf", {-150, 0, 750}},
      {2, 7, "vampire", {-550, 0, 750}},     {3, 7, "witch", {-450, 0, 750}},  {4, 7, "necromancer", {-350, 0, 750}},
  };
  for (const auto& square : squares) {
    CTemplateObject* figure = figures[size_t(square.rank * 8 + square.file)];
    ASSERT_NE(figure, nullptr) << square.model;
    EXPECT_EQ(figure->GetTemplate()->GetName(), std::string("models\\") + square.model);
    Vec3 at = figure->GetLocalMatrix().GetTranslation();
    EXPECT_NEAR(at.x, square.centre.x, 0.01f) << square.model;
    EXPECT_NEAR(at.z, square.centre.z, 0.01f) << square.model;
    EXPECT_EQ(at.y, 0) << square.model;
    // The model's +z, its front, turned toward the other side.
    float front = figure->GetLocalMatrix().m[2][2];
    // The z part of the model's own z axis: 1 when unturned, -1 after a half turn.
    EXPECT_NEAR(front, square.rank < 4 ? 1 : -1, 1e-4f) << square.model;
  }
  int standing = 0;
  for (CTemplateObject* figure : figures) standing += figure != nullptr;
  EXPECT_EQ(standing, 32);
  // Indices 16 to 47 are the four middle ranks; with these empty, the 32 counted above must fill
  // both sides' ranks.
  for (int i = 16; i < 48; ++i) EXPECT_EQ(figures[size_t(i)], nullptr) << i;
}

TEST_F(BoardSetOnStage, OnlyEightRanksOfEightSquaresArePlaced) {
  // The refused ones have seven or nine ranks, a rank of nine or seven squares, or an unknown
  // letter: 4x3 does add up to eight, so only the x can fail it.
  const struct {
    const char* placement;
    bool placed;
  } cases[] = {
      {"8/8/8/8/8/8/8/8", true},          {"4k3/8/8/8/8/8/8/4K3", true},
      {"8/8/8/8/8/8/8", false},           {"8/8/8/8/8/8/8/8/8", false},
      {"9/8/8/8/8/8/8/8", false},         {"7/8/8/8/8/8/8/8", false},
      {"ppppppppp/8/8/8/8/8/8/8", false}, {"4x3/8/8/8/8/8/8/8", false},
  };
  for (const auto& c : cases) {
    stage.Clear();
    EXPECT_EQ(PlacePosition(stage, c.placement, figures), c.placed) << c.placement;
  }
}

}  // namespace
