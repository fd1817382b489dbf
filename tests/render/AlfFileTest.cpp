// The .alf animation file: what the writer lays out the parser and the template read back,
// damaged files are refused, and a template's animations found, posed and carried by bones.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "../core/SceneTestUtil.h"
#include "ModelFixture.h"
#include "core/CTemplateObject.h"
#include "render/AlfWriter.h"

namespace {

// Follows an animation from memory to bytes and on to posed vertices. The format tests encode an
// AlfAnimation and parse the bytes back, whole, cut short or with single fields overwritten. The
// template tests write such files into the model's animation folder, let the template load them
// when a name is asked for, then set an animation and a frame on an object and read its vertices,
// bone matrices or a linked child's placement. Nearly all start from twoBones, so the expected
// numbers rest on its five frames and on an arm whose height equals the frame number.
AlfMatrix translated(float x, float y, float z) { return AlfMatrixFromEngine(Matrix4().Translation(x, y, z)); }

// Two bones: "root" still, "arm" moving up by one unit a frame, over five frames; skins of
// vertices 0-1 on the root and 2-3 on the arm.
AlfAnimation twoBones(const std::string& name, bool compact) {
  AlfAnimation animation = MakeAlfAnimation(name, compact);
  std::vector<AlfMatrix> still(5, translated(0, 0, 0)), rising;
  for (int f = 0; f < 5; ++f) rising.push_back(translated(0, static_cast<float>(f), 0));
  AddAlfTrack(animation, "root", still);
  AddAlfTrack(animation, "arm", rising);
  AddAlfSkin(animation, Vec3(0, 0, 0), 0);
  AddAlfSkin(animation, Vec3(1, 0, 0), 0);
  // Skin points are kept in the space of their track. The arm's points rest at y = 1, so frame f
  // shows them at 1 + f: height 4 at frame 3.
  AddAlfSkin(animation, Vec3(1, 1, 0), 1);
  AddAlfSkin(animation, Vec3(0, 1, 0), 1);
  return animation;
}

// Returns null for refused bytes and, when damage is given, leaves the reason there as text.
std::unique_ptr<AlfAnimation> Parse(const std::vector<uint8_t>& bytes, const char** damage = nullptr) {
  return ParseAlfAnimation(bytes.data(), bytes.size(), damage);
}

// Compares field by field with exact floats, so skins read from either record size can be matched
// against one reference.
bool sameSkins(const AlfAnimation& a, const AlfAnimation& b) {
  if (a.skins.size() != b.skins.size()) return false;
  for (size_t i = 0; i < a.skins.size(); ++i) {
    const AlfSkin &p = a.skins[i], &q = b.skins[i];
    if (p.x != q.x || p.y != q.y || p.z != q.z || p.track != q.track) return false;
  }
  return true;
}

TEST(AlfFormat, BothSkinFormsReadBackAsWritten) {
  // One compact reference serves both passes: the form on disk must make no difference to the
  // skins in memory.
  AlfAnimation written = twoBones("walk", true);
  for (bool compact : {true, false}) {
    SCOPED_TRACE(compact ? "16-byte skins" : "28-byte skins");
    std::vector<uint8_t> bytes = EncodeAlfFile(twoBones("walk", compact));
    // A 68-byte header, two tracks of a 72-byte record with five 64-byte matrices, then four
    // skins: 916 bytes compact, 964 otherwise.
    ASSERT_EQ(bytes.size(), 68u + 2 * (72 + 5 * 64) + 4 * (compact ? 16 : 28));
    std::unique_ptr<AlfAnimation> read = Parse(bytes);
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read->header.name, "walk");
    EXPECT_EQ(read->header.numTracks, 2);
    EXPECT_EQ(read->header.numSkins, 4);
    ASSERT_EQ(read->tracks.size(), 2u);
    EXPECT_STREQ(read->tracks[1].record.bone, "arm");
    EXPECT_EQ(read->tracks[1].record.numFrames, 5);
    EXPECT_EQ(std::memcmp(&read->tracks[1].frames[3], &written.tracks[1].frames[3], sizeof(AlfMatrix)), 0);
    EXPECT_EQ(read->tracks[1].frames[3].m[1][3], 3.0f);  // column-vector form: translation in column 3
    EXPECT_TRUE(sameSkins(*read, written));
  }
}

TEST(AlfFormat, TheWriterCutsNamesAndRefusesWhatCannotBePlayed) {
  AlfAnimation animation = twoBones(std::string(80, 'n'), true);
  // Resetting the record also wipes its frame count, so the file can parse only if the writer
  // takes the count from the frames themselves.
  animation.tracks[0].record = AlfTrackRecord{};
  std::memset(animation.tracks[0].record.bone, 'b', kAlfBoneNameSize);  // no terminator
  std::unique_ptr<AlfAnimation> read = Parse(EncodeAlfFile(animation));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(strnlen(read->header.name, kAlfNameSize), 62u);
  // The name fills its whole field and is stored without a terminator, so readers must bound its
  // length as strnlen does here.
  EXPECT_EQ(strnlen(read->tracks[0].record.bone, kAlfBoneNameSize), 64u);

  // Track 0 has five frames and sets the length played, so a track with four would be read past
  // its end at the last frame.
  AlfAnimation shortTrack = twoBones("walk", true);
  shortTrack.tracks[1].frames.pop_back();
  AlfAnimation badSkin = twoBones("walk", true);
  // The tracks are 0 and 1, so 2 is the first index out of range.
  AddAlfSkin(badSkin, Vec3(), 2);
  AlfAnimation noTracks = MakeAlfAnimation("walk");
  AlfAnimation tooManySkins = twoBones("walk", true);
  // One more than the 16-bit skin count can hold: 0x10000 would be stored as 0.
  tooManySkins.skins.resize(0x10000);
  for (const AlfAnimation* refused : {&shortTrack, &badSkin, &noTracks, &tooManySkins})
    EXPECT_TRUE(EncodeAlfFile(*refused).empty());
  // A longer track than track 0 plays: only its first frames are reached.
  AlfAnimation longTrack = twoBones("walk", true);
  longTrack.tracks[1].frames.push_back(translated(0, 9, 0));
  EXPECT_NE(Parse(EncodeAlfFile(longTrack)), nullptr);
}

TEST(AlfFormat, EveryTruncationIsRefused) {
  for (bool compact : {true, false}) {
    std::vector<uint8_t> bytes = EncodeAlfFile(twoBones("walk", compact));
    // Starts at length 0, so cuts inside the header are covered too and must give the same reason
    // as cuts in the tracks or skins.
    for (size_t length = 0; length < bytes.size(); ++length) {
      std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + length);
      const char* damage = nullptr;
      EXPECT_EQ(Parse(cut, &damage), nullptr) << length;
      EXPECT_STREQ(damage, "shorter than its counts announce") << length;
    }
  }
}

TEST(AlfFormat, DamagedCountsAreRefused) {
  const std::vector<uint8_t> bytes = EncodeAlfFile(twoBones("walk", true));
  // Where track 1's record begins: 68 + 72 + 320 = 460, just after track 0's last matrix.
  constexpr size_t kTrack1 = 68 + 72 + 5 * 64;
  struct Damage {
    const char* what;
    size_t offset;
    std::vector<uint8_t> value;
    const char* reason;
  };
  // Within the header the skin count is at byte 64 and the track count at byte 66; within a track
  // record the frame count is at byte 64. Counts of two bytes are little-endian and signed for
  // frames, so FF FF is -1 and FF 7F is 32767, which would need about 2 MB of matrices. The last
  // skin is 16 bytes long, with its track at byte 12.
  const Damage cases[] = {
      {"no tracks", 66, {0}, "no tracks"},
      {"track 0 without frames", 68 + 64, {0, 0}, "a track without frames"},
      {"a negative frame count", 68 + 64, {0xFF, 0xFF}, "a track without frames"},
      {"track 1 shorter than track 0", kTrack1 + 64, {4, 0}, "a track shorter than the first"},
      {"a skin of track 2", bytes.size() - 16 + 12, {2}, "a skin of a track beyond the tracks"},
      {"more skins than the file holds", 64, {5, 0}, "shorter than its counts announce"},
      {"a huge frame count", 68 + 64, {0xFF, 0x7F}, "shorter than its counts announce"},
      {"more tracks than the file holds", 66, {255}, "shorter than its counts announce"},
  };
  for (const Damage& d : cases) {
    std::vector<uint8_t> damaged = bytes;
    // Overwrites in place and keeps the length, so a refusal can come only from the changed value.
    std::copy(d.value.begin(), d.value.end(), damaged.begin() + d.offset);
    const char* damage = nullptr;
    EXPECT_EQ(Parse(damaged, &damage), nullptr) << d.what;
    EXPECT_STREQ(damage, d.reason) << d.what;
  }
  EXPECT_EQ(ParseAlfAnimation(nullptr, 0), nullptr);
}

TEST(AlfFormat, CopyFromBufferCopiesWholeRecordsOnly) {
  const uint8_t source[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  uint8_t out[8] = {};
  // Records of 3 bytes, four wanted, starting at offset 2. The 8 bytes left hold two whole
  // records, so 6 bytes are copied and the 2 left over are not.
  EXPECT_EQ(CopyFromBuffer(out, 3, 4, source, sizeof source, 2), 6u);  // 8 bytes left: two records
  EXPECT_EQ(out[0], 3);
  EXPECT_EQ(out[5], 8);
  EXPECT_EQ(out[6], 0);
  EXPECT_EQ(CopyFromBuffer(out, 3, 4, source, sizeof source, 10), 0u);
  // An offset beyond the end must give 0 as well; an unsigned size minus offset would wrap to a
  // huge remainder.
  EXPECT_EQ(CopyFromBuffer(out, 3, 4, source, sizeof source, 99), 0u);
}

TEST(AlfFormat, SkinPointsUndoTheBindPlacement) {
  AlfMatrix bind = AlfMatrixFromEngine(Matrix4().RotationZ(0.5f) * Matrix4().Translation(3, 4, 5));
  Vec3 rest(1, 2, 3);
  Vec3 point = AlfSkinPoint(bind, rest);
  const auto& m = bind.m;
  // Applies the bind matrix by hand in column-vector form, each row times the point plus column 3.
  // This must bring the bone-space point back to where the vertex rests.
  Vec3 back(m[0][0] * point.x + m[0][1] * point.y + m[0][2] * point.z + m[0][3],
            m[1][0] * point.x + m[1][1] * point.y + m[1][2] * point.z + m[1][3],
            m[2][0] * point.x + m[2][1] * point.y + m[2][2] * point.z + m[2][3]);
  EXPECT_NEAR(back.x, rest.x, 1e-5f);
  EXPECT_NEAR(back.y, rest.y, 1e-5f);
  EXPECT_NEAR(back.z, rest.z, 1e-5f);
}

// A template "models\pawn" with four vertices, and its animations under "animations\pawn".
class AlfTemplate : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    MakeScene();
    PMModel model;
    model.fixedMesh = true;
    // Gives the model the four vertices that the four skins of twoBones move, matched by index.
    AddSquare(model, 0, 0, 1, 1, 0);
    model.materials.push_back(MakePMMaterial("white", false));
    pawn = LoadModel("models\\pawn", model, scene.get());
    object.SetTemplate(pawn.get());
    // Works without a device, because these tests read positions from the object and draw nothing.
    ASSERT_TRUE(object.CreateDeviceObjects(nullptr, scene.get()));
  }

  static void WriteAnimation(const std::string& file, const AlfAnimation& animation) {
    WriteBytes("animations/pawn/" + file + ".alf", EncodeAlfFile(animation));
  }

  // Finds the text anywhere in a line, so what the log puts around a message does not matter.
  bool Logged(const std::string& text) const {
    for (const std::string& line : Log())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  Vec3 Vertex(uint32_t i) { return object.GetVertexPosition(i); }

  // Declared before object, which holds a plain pointer to it: members are destroyed in reverse
  // order, so the template outlives its user.
  std::unique_ptr<CPMTemplate> pawn;
  CTemplateObject object;
};

TEST_F(AlfTemplate, AnimationsAreFoundByTheNameInTheirHeader) {
  WriteAnimation("walk", twoBones("walk", true));
  EXPECT_EQ(pawn->FindAnimation("WALK"), 0);
  // The second request finds the loaded animation, whatever the case of the name, and the count
  // stays at 1.
  EXPECT_EQ(pawn->FindAnimation("walk"), 0);
  EXPECT_EQ(pawn->GetNumAnimations(), 1);
  EXPECT_EQ(pawn->GetNumFrames(0), 5);
  EXPECT_EQ(pawn->GetNumFrames(1), 0);
  EXPECT_EQ(pawn->GetAnimation(1), nullptr);
  EXPECT_EQ(pawn->GetAnimation(-1), nullptr);
  EXPECT_EQ(pawn->FindBone(0, "ARM"), 1);
  EXPECT_EQ(pawn->FindBone(0, "leg"), -1);
  EXPECT_EQ(pawn->FindBone(1, "arm"), -1);

  // A header that does not hold the file's name is read again on every request.
  WriteAnimation("run", twoBones("sprint", true));
  // "walk" holds index 0, so the two requests add 1 and 2. "sprint" then matches the first of
  // these by its header, though no file has that name.
  EXPECT_EQ(pawn->FindAnimation("run"), 1);
  EXPECT_EQ(pawn->FindAnimation("run"), 2);
  EXPECT_EQ(pawn->FindAnimation("sprint"), 1);
}

TEST_F(AlfTemplate, MissingAndDamagedFilesAreLoggedAndNotFound) {
  EXPECT_EQ(pawn->FindAnimation("jump"), -1);
  EXPECT_TRUE(Logged("Warning: unable to load .ALF 'animations\\pawn\\jump.alf'"));
  std::vector<uint8_t> bytes = EncodeAlfFile(twoBones("hit", true));
  bytes.resize(bytes.size() - 1);
  WriteBytes("animations/pawn/hit.alf", bytes);
  EXPECT_EQ(pawn->FindAnimation("hit"), -1);
  EXPECT_TRUE(Logged("Warning: damaged .ALF 'animations\\pawn\\hit.alf', shorter than its counts announce"));
  // Neither failure took up an index, so animations loaded later are still numbered from 0.
  EXPECT_EQ(pawn->GetNumAnimations(), 0);
  CPMTemplate unloaded("nothing");
  EXPECT_EQ(unloaded.FindAnimation("walk"), -1);
}

TEST_F(AlfTemplate, BoneMatricesWrapTheFrameAndRelabelTheAxes) {
  AlfAnimation animation = twoBones("walk", true);
  AlfMatrix& frame2 = animation.tracks[1].frames[2];
  // Fills the frame with 1 to 16 row by row. Each cell has its own value, so a result shows which
  // cell it came from: M[0][1] is 2, M[1][0] is 5, M[0][3] is 4.
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) frame2.m[r][c] = static_cast<float>(1 + 4 * r + c);
  WriteAnimation("walk", animation);
  ASSERT_EQ(pawn->FindAnimation("walk"), 0);
  Matrix4 identity;
  ASSERT_TRUE(pawn->GetBoneMatrix(0, 0, 0, identity));
  const float relabelled[4][4] = {{0, 1, 0, 0}, {0, 0, 1, 0}, {-1, 0, 0, 0}, {0, 0, 0, 1}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(identity.m[r][c], relabelled[r][c]) << r << c;
  // All three mean frame 2 of five. A negative frame loses its sign before it wraps, so -7 gives 7
  // % 5 = 2 and not 3 as counting back from the end would.
  for (int32_t frame : {-7, 12, 2}) {
    Matrix4 m;
    ASSERT_TRUE(pawn->GetBoneMatrix(0, 1, frame, m));
    EXPECT_EQ(m.m[0][0], 2.0f) << frame;   // M[0][1]
    EXPECT_EQ(m.m[2][1], -5.0f) << frame;  // -M[1][0]
    EXPECT_EQ(m.m[3][0], 4.0f) << frame;   // M[0][3]
  }
  Matrix4 untouched;
  EXPECT_FALSE(pawn->GetBoneMatrix(0, 2, 0, untouched));
  EXPECT_FALSE(pawn->GetBoneMatrix(1, 0, 0, untouched));
}

TEST_F(AlfTemplate, PosingWritesTheFrameOnceItChanges) {
  WriteAnimation("walk", twoBones("walk", false));
  object.SetAnimation(pawn->FindAnimation("walk"));
  struct Case {
    float frame;
    bool applied;
    float armHeight;
  };
  // The fraction is dropped, so 3.9 is still frame 3 and nothing is written. Frames 12 and -7 both
  // wrap to 2, yet 12 is applied, because the change is judged before wrapping. NaN plays frame 0.
  // 1e30 is held to 2147483520, the largest float below 2^31, which also wraps to 0.
  const Case cases[] = {{3.0f, true, 4}, {3.9f, false, 4}, {-7.0f, true, 3},
                        {12.0f, true, 3}, {std::numeric_limits<float>::quiet_NaN(), true, 1},
                        {1e30f, true, 1 + 2147483520 % 5}};
  for (const Case& c : cases) {
    object.SetFrame(c.frame);
    EXPECT_EQ(pawn->UpdateAnimation(&object), c.applied) << c.frame;
    EXPECT_EQ(Vertex(2), Vec3(1, c.armHeight, 0)) << c.frame;
    EXPECT_EQ(Vertex(1), Vec3(1, 0, 0)) << c.frame;
  }
  object.SetAnimation(-1);
  EXPECT_FALSE(pawn->UpdateAnimation(&object));
  // Only index 0 is loaded. An index past the end must be turned down just like -1.
  object.SetAnimation(5);
  EXPECT_FALSE(pawn->UpdateAnimation(&object));
}

TEST_F(AlfTemplate, MoreSkinsThanVerticesPoseOnlyTheVertices) {
  AlfAnimation animation = twoBones("walk", true);
  // Makes 64 skins for four vertices. Posing has to stop at the vertex count, or it would write
  // beyond the object's vertices.
  for (int i = 0; i < 60; ++i) AddAlfSkin(animation, Vec3(7, 7, 7), 1);
  WriteAnimation("walk", animation);
  object.SetAnimation(pawn->FindAnimation("walk"));
  object.SetFrame(1);
  EXPECT_TRUE(pawn->UpdateAnimation(&object));
  EXPECT_EQ(Vertex(3), Vec3(0, 2, 0));
  EXPECT_EQ(object.GetObjectVertexCount(), 4u);
}

TEST_F(AlfTemplate, BoneTransformsBendTheirBonesAndRecalcPairsFollow) {
  WriteAnimation("walk", twoBones("walk", true));
  object.SetAnimation(pawn->FindAnimation("walk"));
  object.SetFrame(2);
  // A transform on a bone no track names poses as none would.
  object.AddBoneTrans("tail", Matrix4().Translation(50, 0, 0));
  ASSERT_TRUE(pawn->UpdateAnimation(&object));
  EXPECT_EQ(Vertex(2), Vec3(1, 3, 0));
  EXPECT_EQ(Vertex(0), Vec3(0, 0, 0));

  // The root bent: the arm follows it once recomputed under the root.
  object.AddBoneTrans("root", Matrix4().Translation(10, 0, 0));
  // Names the bone first, then the bone it hangs from. The arm's point at x = 1 then takes the
  // root's shift of 10 and lands at 11, while its height stays 1 + 3 = 4.
  pawn->AddRecalcHierarchy("arm", "root");
  // The move to another frame makes the update write the vertices again, now with the root's
  // transform.
  object.SetFrame(3);
  ASSERT_TRUE(pawn->UpdateAnimation(&object));
  EXPECT_EQ(Vertex(0), Vec3(10, 0, 0));
  EXPECT_EQ(Vertex(2), Vec3(11, 4, 0));
}

TEST_F(AlfTemplate, ChildrenLinkedToABoneFollowItsFrames) {
  WriteAnimation("walk", twoBones("walk", true));
  object.SetAnimation(pawn->FindAnimation("walk"));
  CTemplateObject sword;
  ASSERT_TRUE(sword.SetParent(&object));
  sword.LinkWithBone("ARM");
  // No UpdateAnimation is called here: the child's matrix has to follow the frame by itself,
  // backwards as well as forwards.
  for (int frame : {3, 1}) {
    object.SetFrame(static_cast<float>(frame));
    EXPECT_EQ(sword.GetWorldMatrix().GetTranslation(), Vec3(0, static_cast<float>(frame), 0)) << frame;
  }
  // The bone's axes are relabelled: its y axis becomes the child's x.
  EXPECT_EQ(sword.GetWorldMatrix().m[0][1], 1.0f);
  // The sword dies with this test body while its parent lives on in the fixture, so the link is
  // cut while both still exist.
  sword.SetParent(nullptr);
}

}  // namespace
