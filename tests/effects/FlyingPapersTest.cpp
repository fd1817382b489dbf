// Flying papers and leaves: placed ahead of the camera, put on the ground, moved by gravity,
// drag and wind, taken away when far, frozen by "tpu", drawn as decals on the ground.
#include <gtest/gtest.h>

#include <filesystem>

#include "EffectsFixture.h"
#include "core/CGameplay.h"
#include "core/CWindGust.h"
#include "core/ConsoleCommand.h"
#include "core/WriteTGA24.h"
#include "effects/CFlyingPapers.h"
#include "effects/DirectionAhead.h"
#include "render/CMaterial.h"

namespace {

// Drives an emitter of flying pieces one update at a time and reads back its pieces, decals and
// log lines. The fixture lays a ground and aims the camera, Spawn adds an emitter to the level,
// and each Update may place one more piece while moving those already out. Wind reaches the pieces
// through the scene's list of affectors, and Render turns them into sorted triangles. Tests that
// rely on particular draws seed the generator before spawning.
const Vec3 kEye(0, 200, 0);
// Looking where the placement draws lean (toward -x and -z), so every update places a piece.
const Vec3 kForward = Vec3(-1, 0, -1).Normalized();
// The expected fall speed is computed from this, so it has to equal the frame time the scene hands
// to Update.
constexpr float kDT = 0.05f;

class FlyingPapers : public EffectsScene {
 protected:
  // The base set-up comes first because the ground and the camera need its level and scene.
  void SetUp() override {
    EffectsScene::SetUp();
    ground = AddGround();
    Look(kEye, kForward);
  }
  // Creation reports only success, so the emitter is looked up in the level. The last match is
  // taken as the newest, which relies on the level keeping objects in the order they were added;
  // the result is null if there is none.
  CFlyingPapers* Spawn() {
    EXPECT_TRUE(CreateFlyingPapers(scene.get()));
    CFlyingPapers* last = nullptr;
    for (size_t i = 0; i < level->GetObjectCount(); ++i)
      if (auto* found = dynamic_cast<CFlyingPapers*>(level->GetObjectAt(i))) last = found;
    return last;
  }
  static int Active(const CFlyingPapers& papers) {
    int active = 0;
    for (const auto& piece : papers.GetPieces()) active += piece->IsActive();
    return active;
  }
  void Word(CFlyingPapers* papers, const char* word) {
    ConsoleCommand command{{word}};
    papers->OnCommand(scene.get(), kCommandConsole, &command);
  }

  CGameplay game;
  GroundPlane* ground = nullptr;
};

TEST_F(FlyingPapers, APieceIsPutOnTheGroundAheadAndFallsFromItsSecondMoveOn) {
  crt::srand(7);
  CFlyingPapers* papers = Spawn();
  ASSERT_NE(papers, nullptr);
  ASSERT_EQ(papers->GetPieces().size(), 15u);
  EXPECT_EQ(Active(*papers), 0);
  EXPECT_FALSE(papers->GetPaperDecal()->GetCullSmall());

  papers->Update(scene.get());
  ASSERT_EQ(Active(*papers), 1);  // one placement an update at most
  const CFlyingPaper& first = *papers->GetPieces()[0];
  ASSERT_TRUE(first.IsActive());
  EXPECT_FALSE(first.IsPlacing());  // placed and put down in the same update
  Vec3 landed = first.GetPosition();
  EXPECT_FLOAT_EQ(landed.y, 15.0f);
  // The height is left out because the distance of 1500 is measured on the flat; the eye itself is
  // 200 up.
  Vec3 flat(landed.x - kEye.x, 0, landed.z - kEye.z);
  EXPECT_NEAR(flat.Length(), 1500.0f, 0.1f);
  EXPECT_GE(Vec3Dot(flat, kForward), 0.0f);
  for (float response : {first.GetResponse()[0], first.GetResponse()[1], first.GetResponse()[2]}) {
    EXPECT_GE(response, 0.2f);
    EXPECT_LE(response, 1.5f);
  }

  // The piece's first move covers no time, so it neither falls nor shifts, while the same update
  // already places a second piece.
  papers->Update(scene.get());  // its last frame time is still 0
  EXPECT_EQ(first.GetPosition(), landed);
  EXPECT_EQ(first.GetVelocity(), Vec3());
  EXPECT_EQ(Active(*papers), 2);

  // Now a frame of 0.05 counts: 9.8156 * 0.05 / 2 is 0.245, and the drag leaves a downward speed
  // of about 0.238. The height stays at 15 although the speed is not zero.
  papers->Update(scene.get());
  // Gravity over the frame, then the 3 % drag; the ground holds the piece up.
  EXPECT_FLOAT_EQ(first.GetVelocity().y, -9.8156f * kDT / 2 * 0.97f);
  EXPECT_EQ(first.GetVelocity().x, 0.0f);
  EXPECT_FLOAT_EQ(first.GetPosition().y, 15.0f);
  EXPECT_GT(ground->sphereQueries, 0);
}

TEST_F(FlyingPapers, WithoutGroundBelowAPlacedPieceIsResetAndTriedAgain) {
  level->QueueRemoval(ground);
  // Removal is only queued by the line above; this carries it out before the emitter looks for
  // ground.
  level->ProcessPendingObjects(scene.get());
  CFlyingPapers* papers = Spawn();
  // With ground, fifteen updates are enough to bring out all fifteen pieces, so none after twenty
  // is down to the missing ground.
  for (int i = 0; i < 20; ++i) papers->Update(scene.get());
  EXPECT_EQ(Active(*papers), 0);
}

TEST_F(FlyingPapers, AGustPushesThePiecesAlongItButNeverMoreThanTenAnUpdate) {
  crt::srand(3);
  CFlyingPapers* papers = Spawn();
  for (int i = 0; i < 15; ++i) papers->Update(scene.get());
  ASSERT_EQ(Active(*papers), 15);
  // The weak gust shows the push, the strong one the limit. The second pass goes on with the same
  // pieces, already moving.
  for (float strength : {2.0f, 400.0f}) {
    SCOPED_TRACE(strength);
    // The gust of the pass before was a local and no longer exists, so the list must be emptied
    // before the next update; this also keeps the two strengths from adding up.
    scene->GetWindAffectors()->Clear();
    // Along +x through everything the pieces cover.
    CWindGust gust(Vec3(-5000, 15, 0), 3000, 4000, Vec3(1, 0, 0), 20000, strength, 100);
    scene->GetWindAffectors()->AddAffector(&gust);
    std::vector<Vec3> before;
    for (const auto& piece : papers->GetPieces()) before.push_back(piece->GetPosition());
    for (int update = 0; update < 5; ++update) {
      std::vector<Vec3> last;
      for (const auto& piece : papers->GetPieces()) last.push_back(piece->GetPosition());
      papers->Update(scene.get());
      for (size_t i = 0; i < last.size(); ++i) {
        const CFlyingPaper& piece = *papers->GetPieces()[i];
        // The limit applies to the whole step of one update, with a little room for float
        // rounding.
        EXPECT_LE(piece.GetStep().Length(), 10.0f + 1e-4f);
        EXPECT_GT(piece.GetVelocity().x, 0.0f);
      }
    }
    for (size_t i = 0; i < before.size(); ++i) EXPECT_GT(papers->GetPieces()[i]->GetPosition().x, before[i].x);
  }
}

TEST_F(FlyingPapers, APieceIsTakenAwayInItsEleventhUpdateInARowFarFromTheCamera) {
  crt::srand(11);
  CFlyingPapers* papers = Spawn();
  papers->Update(scene.get());
  const CFlyingPaper& first = *papers->GetPieces()[0];
  ASSERT_TRUE(first.IsActive());
  // Only the camera moves, to 2600 from the piece. A distance of 1500, where pieces are placed,
  // must not count as far, or they would vanish soon after appearing.
  Look(first.GetPosition() + Vec3(0, 0, -2600), kForward);
  for (int update = 1; update <= 11; ++update) {
    papers->Update(scene.get());
    // Ten far updates leave the piece active and the eleventh takes it away. New pieces may appear
    // meanwhile, so only this one is watched.
    EXPECT_EQ(first.IsActive(), update < 11) << update;
  }
  // The countdown finishes below zero, at -1, rather than stopping at 0.
  EXPECT_EQ(first.GetFarCountdown(), -1);
}

TEST_F(FlyingPapers, TpuFreezesAndHidesThePiecesAndTheyGoOnWhereTheyWere) {
  crt::srand(5);
  CFlyingPapers* papers = Spawn();
  for (int i = 0; i < 6; ++i) papers->Update(scene.get());
  CWindGust gust(Vec3(-5000, 15, 0), 3000, 4000, Vec3(1, 0, 0), 20000, 5, 100);
  scene->GetWindAffectors()->AddAffector(&gust);
  // Remembers the log's length, so that only lines written from here on are compared at the end.
  size_t logged = Log().size();
  Word(papers, "tpu");
  EXPECT_FALSE(papers->IsUpdating());
  std::vector<Vec3> held;
  for (const auto& piece : papers->GetPieces()) held.push_back(piece->GetPosition());
  for (int i = 0; i < 5; ++i) papers->Update(scene.get());
  // Freezing stops placement as well as movement: five more updates would otherwise have brought
  // the count to eleven.
  EXPECT_EQ(Active(*papers), 6);
  for (size_t i = 0; i < held.size(); ++i) EXPECT_EQ(papers->GetPieces()[i]->GetPosition(), held[i]);
  // Emptied first, so the count below shows only what Render adds.
  scene->ClearSortedTriangles();
  EXPECT_EQ(papers->Render(scene->GetDevice(), scene.get()), 0);
  EXPECT_EQ(scene->GetSortedTriangles().GetCount(), 0u);

  // The same word switches back on, while "help" only writes its line to the log and leaves the
  // state alone.
  Word(papers, "tpu");
  Word(papers, "help");
  papers->Update(scene.get());
  EXPECT_EQ(Active(*papers), 7);
  EXPECT_NE(papers->GetPieces()[0]->GetPosition(), held[0]);
  // One step at most, so the time spent frozen is not made up for when the pieces go on.
  EXPECT_LE((papers->GetPieces()[0]->GetPosition() - held[0]).Length(), 10.0f + 1e-3f);
  std::vector<std::string> log = Log();
  EXPECT_EQ(std::vector<std::string>(log.begin() + static_cast<long>(logged), log.end()),
            (std::vector<std::string>{"Papers update OFF", "Papers update ON", "tpu - toggle paper update"}));
}

TEST_F(FlyingPapers, BlownPiecesAreRebuiltAsDecalsOnTheGroundUnderThem) {
  crt::srand(9);
  CFlyingPapers* papers = Spawn();
  CWindGust gust(Vec3(-5000, 15, 0), 3000, 4000, Vec3(1, 0, 0), 20000, 3, 100);
  scene->GetWindAffectors()->AddAffector(&gust);
  // The first fifteen updates bring out all the pieces and the rest let the wind carry them.
  for (int i = 0; i < 30; ++i) papers->Update(scene.get());
  scene->ClearSortedTriangles();
  EXPECT_EQ(papers->Render(scene->GetDevice(), scene.get()), 1);
  // Each piece's footprint cut out of the two ground triangles: two or more triangles each.
  EXPECT_GE(scene->GetSortedTriangles().GetCount(), 2u * 15);
  // Counts on the last piece being a leaf and the last one the leaf decal is rebuilt for, so that
  // after Render the decal still holds this piece's triangles.
  const CFlyingPaper& leaf = *papers->GetPieces().back();
  ASSERT_TRUE(leaf.IsActive());
  const std::vector<DecalTriangle>& triangles = papers->GetLeafDecal()->GetTriangles();
  ASSERT_FALSE(triangles.empty());
  for (const DecalTriangle& triangle : triangles) {
    for (const Vec3& corner : triangle.position) {
      // The corners lie at the ground's height of 0, not at the 15 where the piece itself rides.
      EXPECT_NEAR(corner.y, 0.0f, 1e-3f);
      // Within the 100 x 50 footprint about the leaf, however it has turned.
      EXPECT_LE(Vec3(corner.x - leaf.GetPosition().x, 0, corner.z - leaf.GetPosition().z).Length(), 56.0f);
    }
  }
}

TEST_F(FlyingPapers, EachSpawnIsAnEmitterOfItsOwnSharingTheLevelsMaterials) {
  // The first spawn adds two named objects, the paper and leaf materials, and the second finds
  // them there. The decals are still separate, since each is rebuilt for its own emitter's pieces.
  size_t materials = level->GetNamedObjectCount();
  CFlyingPapers* one = Spawn();
  EXPECT_EQ(level->GetNamedObjectCount(), materials + 2);
  CFlyingPapers* two = Spawn();
  EXPECT_EQ(level->GetNamedObjectCount(), materials + 2);
  ASSERT_NE(one, two);
  EXPECT_EQ(two->GetPieces().size(), 15u);
  EXPECT_NE(one->GetPaperDecal(), two->GetPaperDecal());
  // Both decals draw with the level's one material of their kind.
  EXPECT_EQ(one->GetLeafDecal()->GetMaterialId(), level->FindNamedIndex("leaf_fly"));
  EXPECT_EQ(two->GetLeafDecal()->GetMaterialId(), level->FindNamedIndex("leaf_fly"));

  // Removing one emitter must leave the shared materials usable by the other, which then places
  // its first three pieces in three updates.
  level->QueueRemoval(one);
  level->ProcessPendingObjects(scene.get());
  for (int i = 0; i < 3; ++i) two->Update(scene.get());
  EXPECT_EQ(Active(*two), 3);
  // With no current level there is nowhere to put an emitter, so creation has to report failure.
  ASSERT_TRUE(scene->SwitchLevel(nullptr));
  EXPECT_FALSE(CreateFlyingPapers(scene.get()));
}

// Seen from above, a paper lies on the ground in its texture's colour.
TEST_F(FlyingPapers, APaperIsDrawnOnTheGroundInItsTexture) {
  // The texture is written before Spawn, so that it is on disk by the time the material is made.
  std::filesystem::create_directories("Textures/Sprite");
  std::vector<uint8_t> red(16 * 16 * 3);
  // Sets the first byte of each three-byte pixel; red comes first here, as the 0xFF0000 expected
  // below confirms.
  for (size_t i = 0; i < red.size(); i += 3) red[i] = 255;
  ASSERT_TRUE(WriteTGA24("Textures/Sprite/paper_fly.tga", 16, 16, red.data()));
  crt::srand(7);
  CFlyingPapers* papers = Spawn();
  papers->Update(scene.get());
  const CFlyingPaper& first = *papers->GetPieces()[0];
  ASSERT_TRUE(first.IsActive());
  Vec3 at = first.GetPosition();
  // The eye is set back by 1 because a view exactly straight down has no definite heading.
  scene->LookAt(at + Vec3(0, 150, -1), at, 0);
  scene->SetBGColor(true, 0xFF000000);
  scene->RenderFrame();
  std::vector<D3DCOLOR> pixels = ShownFrame();
  // Row 32, column 32 is the middle of the 64-wide frame, where the camera's target lies.
  EXPECT_EQ(pixels[32 * 64 + 32] & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(pixels[2 * 64 + 2] & 0xFFFFFF, 0u);  // the ground itself is not drawn
}

}  // namespace
