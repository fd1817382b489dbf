/*
 * Checks the record file by round trips: one CRecordFile writes a scratch file and another reads
 * it back, so the two sides share nothing but the bytes on disk. The fixture's tests start from
 * the small tree that writeSample lays down, and some of them overwrite it with a layout of their
 * own. A type has to be registered before its records can be read, and the current node, moved by
 * SetPath and ChangeDir, decides whose runs a call works on. Texts read back into notes belong to
 * the caller, who has to free them.
 */
#include "editor/CRecordFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "RecordFixture.h"

namespace {

// Packed like record buffers; members are checked by value (+x), as references to them may be
// misaligned.
#pragma pack(push, 1)
struct Point {
  int32_t x, y;
  uint8_t tag;
};
#pragma pack(pop)

// The field sizes add up to 9 bytes, which is sizeof(Point) only because the struct is packed.
// With default alignment it would take 12, and the second point of an array would no longer lie
// where the description puts it.
CRecordType pointType() {
  CRecordType type("POINT_T");
  type.AddField("x", 4);
  type.AddField("y", 4);
  type.AddField("tag", 1);
  return type;
}

// The size counts the terminator: "ten" gives 4 and "" gives 1, while a null text gives 0, which
// keeps an empty string apart from none. The text stays a literal, so notes made here must never
// go to freeTexts.
Note makeNote(int id, const char* text) {
  return Note{id, const_cast<char*>(text), text ? int32_t(std::strlen(text) + 1) : 0};
}

// root: 2 points; "a": 3 notes then 1 point, with child "b": 1 note; "c": nothing.
void writeSample(const std::string& path) {
  CRecordFile file;
  ASSERT_EQ(file.Open(path.c_str(), CRecordFile::kWrite), 1);
  file.RegisterType(pointType());
  file.RegisterType(NoteType());
  Point points[] = {{1, 2, 3}, {-4, 5, 255}};
  ASSERT_EQ(file.WriteRecords("POINT_T", points, 2), 2);
  CRecordNode* a = file.AddNode("a", nullptr, 0);
  file.AddNode("b", a, 0);
  file.AddNode("c", nullptr, 0);
  // Adding nodes does not move the current node, so without this step the notes would land in the
  // root.
  ASSERT_EQ(file.SetPath("a"), 1);
  Note notes[] = {makeNote(10, "ten"), makeNote(11, nullptr), makeNote(12, "")};
  ASSERT_EQ(file.WriteRecords("NOTE_T", notes, 3), 3);
  Point inA = {7, 8, 9};
  ASSERT_EQ(file.WriteRecords("POINT_T", &inA, 1), 1);
  // Without a leading colon the path goes on from the current node, so this finds the b below a.
  ASSERT_EQ(file.SetPath("b"), 1);
  Note inB = makeNote(20, "twenty");
  ASSERT_EQ(file.WriteRecords("NOTE_T", &inB, 1), 1);
  EXPECT_EQ(file.Close(), 1);
}

// For notes filled by ReadRecords only. A null text needs no check, as free ignores null.
void freeTexts(std::vector<Note>& notes) {
  for (Note& note : notes) std::free(note.text);
}

class RecordFileTest : public ::testing::Test {
 protected:
  void SetUp() override { writeSample(path); }

  std::vector<Note> ReadNotes(CRecordFile& file, int max) {
    // The vector starts with max placeholder notes and is then cut to the count ReadRecords
    // returns, so its size tells how many records were read.
    std::vector<Note> notes(size_t(std::max(max, 0)), Note{-1, nullptr, -1});
    notes.resize(size_t(file.ReadRecords("NOTE_T", notes.data(), max)));
    return notes;
  }

  // Must stay before path, whose initialiser already uses it.
  ScratchDir dir;
  std::string path = dir.Path("sample.rec");
};

TEST_F(RecordFileTest, WrittenRecordsReadBackInEveryNode) {
  CRecordFile file;
  ASSERT_EQ(file.Open(path.c_str(), CRecordFile::kRead), 1);
  file.RegisterType(pointType());
  file.RegisterType(NoteType());
  EXPECT_EQ(Children(file), (std::vector<std::string>{"a", "c"}));

  Point points[3] = {};
  ASSERT_EQ(file.ReadRecords("POINT_T", points, 3), 2);
  EXPECT_EQ(+points[1].x, -4);
  EXPECT_EQ(+points[1].tag, 255);

  ASSERT_EQ(file.SetPath("a"), 1);
  EXPECT_EQ(Children(file), std::vector<std::string>{"b"});
  std::vector<Note> notes = ReadNotes(file, 10);
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(+notes[0].id, 10);
  EXPECT_STREQ(notes[0].text, "ten");
  EXPECT_EQ(+notes[0].size, 4);
  EXPECT_EQ(+notes[1].text, nullptr);
  EXPECT_STREQ(notes[2].text, "");
  freeTexts(notes);
  // The same array is used again: a's single point (7, 8, 9) replaces the root's first one, hence
  // the 8.
  ASSERT_EQ(file.ReadRecords("POINT_T", points, 3), 1);
  EXPECT_EQ(+points[0].y, 8);

  // The leading colon starts from the top, so the path works although a is the current node.
  ASSERT_EQ(file.SetPath(":a:b"), 1);
  notes = ReadNotes(file, 1);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_STREQ(notes[0].text, "twenty");
  freeTexts(notes);
  EXPECT_EQ(file.Close(), 1);
  // The first Close left nothing open, and a second one reports that with 0.
  EXPECT_EQ(file.Close(), 0);
}

// With a max of 0 ReadRecords copies nothing and returns how many records of the type the current
// node holds. Nodes below it do not count: the root has no notes, though a holds three and b one.
TEST_F(RecordFileTest, CountsComeFromTheCurrentNodesRuns) {
  CRecordFile file;
  ASSERT_EQ(file.Open(path.c_str(), CRecordFile::kRead), 1);
  file.RegisterType(pointType());
  file.RegisterType(NoteType());
  EXPECT_EQ(file.ReadRecords("POINT_T", nullptr, 0), 2);
  EXPECT_EQ(file.ReadRecords("NOTE_T", nullptr, 0), 0);
  file.SetPath("c");
  EXPECT_EQ(file.ReadRecords("POINT_T", nullptr, 5), 0);
  file.SetPath(":a");
  Point point;
  // The buffer is one Point, no room for three notes, so a max of 0 must leave it alone.
  EXPECT_EQ(file.ReadRecords("NOTE_T", &point, 0), 3);
  EXPECT_EQ(file.ReadRecords("NOT_REGISTERED", nullptr, 0), 0);
}

// A type has to be known on both sides. OTHER_T is registered here but absent from the file, and
// POINT_T is the reverse; both give a count of 0.
TEST_F(RecordFileTest, TypesUnknownToEitherSideReadNothing) {
  CRecordFile file;
  ASSERT_EQ(file.Open(path.c_str(), CRecordFile::kRead), 1);
  CRecordType other("OTHER_T");
  other.AddField("x", 4);
  file.RegisterType(other);
  EXPECT_EQ(file.ReadRecords("OTHER_T", nullptr, 0), 0);
  EXPECT_EQ(file.ReadRecords("POINT_T", nullptr, 0), 0);  // in the file, not registered
}

TEST_F(RecordFileTest, ReadingStopsAtMaxTakingRunsInOrder) {
  {
    // Nothing here calls Close, so the block must end before the file is opened for reading: the
    // destructor finishes it.
    CRecordFile file;
    ASSERT_EQ(file.Open(path.c_str(), CRecordFile::kWrite), 1);
    file.RegisterType(pointType());
    file.RegisterType(NoteType());
    Point first[] = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, second[] = {{4, 0, 0}, {5, 0, 0}};
    Note note = makeNote(1, "x");
    file.WriteRecords("POINT_T", first, 3);
    file.WriteRecords("NOTE_T", &note, 1);
    file.WriteRecords("POINT_T", second, 2);
    // Adjacent to the last run: merged into it.
    Point third = {6, 0, 0};
    file.WriteRecords("POINT_T", &third, 1);
    // Four writes leave three runs: three points, one note, then the two points of second with the
    // third joined on.
    EXPECT_EQ(file.GetRootRuns().GetRuns().size(), 3u);
  }
  CRecordFile file;
  ASSERT_EQ(file.Open(path.c_str(), CRecordFile::kRead), 1);
  file.RegisterType(pointType());
  EXPECT_EQ(file.ReadRecords("POINT_T", nullptr, 0), 6);
  Point points[6] = {};
  // A max of 4 takes the whole first run and one record of the next point run, stepping over the
  // note, whose type this reader never registered. points[4] therefore stays zero.
  ASSERT_EQ(file.ReadRecords("POINT_T", points, 4), 4);
  EXPECT_EQ(+points[3].x, 4);
  EXPECT_EQ(+points[4].x, 0);
  // A new call begins at the first run again, not where the last one stopped.
  ASSERT_EQ(file.ReadRecords("POINT_T", points, 6), 6);
  EXPECT_EQ(+points[5].x, 6);
}

TEST_F(RecordFileTest, WriterRefusesARunItCouldNotTellFromTheLastOne) {
  CRecordFile file;
  ASSERT_EQ(file.Open(path.c_str(), CRecordFile::kWrite), 1);
  file.RegisterType(pointType());
  CRecordNode* a = file.AddNode("a", nullptr, 0);
  Point point = {1, 2, 3};
  ASSERT_EQ(file.WriteRecords("POINT_T", &point, 1), 1);
  file.ChangeDir("a");
  ASSERT_EQ(file.WriteRecords("POINT_T", &point, 1), 1);
  file.ChangeDir("..");
  // The root already ends in a run of points, but a's point now lies behind it in the file, so
  // this one cannot be joined on and the write returns 0. Two point runs in one node are fine when
  // another type's run stands between them, as in ReadingStopsAtMaxTakingRunsInOrder.
  EXPECT_EQ(file.WriteRecords("POINT_T", &point, 1), 0);
  EXPECT_EQ(a->runs.GetRuns().size(), 1u);
}

TEST_F(RecordFileTest, NodesAddedInAnyOrderKeepTheirParents) {
  {
    CRecordFile file;
    ASSERT_EQ(file.Open(path.c_str(), CRecordFile::kWrite), 1);
    CRecordNode* a = file.AddNode("a", nullptr, 0);
    CRecordNode* b = file.AddNode("b", nullptr, 0);
    file.AddNode("bx", b, 0);
    file.AddNode("ay", a, 0);
  }
  CRecordFile file;
  ASSERT_EQ(file.Open(path.c_str(), CRecordFile::kRead), 1);
  ASSERT_EQ(file.SetPath("a"), 1);
  EXPECT_EQ(Children(file), std::vector<std::string>{"ay"});
  ASSERT_EQ(file.SetPath(":b"), 1);
  EXPECT_EQ(Children(file), std::vector<std::string>{"bx"});
  // In the order of the calls ay would be the fourth node. That bx has id 4 shows that ids in the
  // file follow the tree.
  EXPECT_EQ(file.FindNodeById(nullptr, 4)->name, "bx");
  EXPECT_EQ(file.FindNodeById(nullptr, 5), nullptr);
}

// An empty step is skipped, so "a::b" reaches the b in a, and ".." at the top stays there. Names
// are case-sensitive. A path that fails anywhere leaves the current node where it was before the
// whole path: ":c:b" from a ends at a, not at c.
TEST_F(RecordFileTest, PathStepsMoveTheCurrentNode) {
  CRecordFile file;
  ASSERT_EQ(file.Open(path.c_str(), CRecordFile::kRead), 1);
  struct Case {
    const char* start;
    const char* path;
    int result;
    const char* end;  // null: top level
  } cases[] = {
      {":", "..", 1, nullptr},        {":", ":", 1, nullptr},     {"a:b", ":", 1, nullptr},
      {":", "a::b", 1, "b"},          {"a:b", "..", 1, "a"},      {"a", "b:..:..:c", 1, "c"},
      {":", "a:missing", 0, nullptr}, {"a", "B", 0, "a"},         {"a", ":c:b", 0, "a"},
      {"a", "", 1, "a"},              {":", "A", 0, nullptr},
  };
  for (const Case& c : cases) {
    // Start paths such as "a" are relative, so each case first goes back to the top, wherever the
    // last one ended.
    file.SetPath(":");
    file.SetPath(c.start);
    EXPECT_EQ(file.SetPath(c.path), c.result) << c.start << " + " << c.path;
    CRecordNode* node = file.GetCurrentNode();
    if (c.end) {
      ASSERT_NE(node, nullptr) << c.path;
      EXPECT_EQ(node->name, c.end) << c.start << " + " << c.path;
    } else {
      EXPECT_EQ(node, nullptr) << c.start << " + " << c.path;
    }
  }
}

TEST(RecordFile, TypeRegistrationKeepsTheFirstOfAName) {
  CRecordFile file;
  EXPECT_EQ(file.RegisterType(pointType()), 1);
  CRecordType other("POINT_T");
  other.AddField("z", 2);
  // The refused type takes no index, so NOTE_T after it still gets 1.
  EXPECT_EQ(file.RegisterType(other), 0);
  EXPECT_EQ(file.RegisterType(NoteType()), 1);
  ASSERT_EQ(file.GetRegisteredTypes().size(), 2u);
  EXPECT_EQ(file.GetRegisteredTypes()[0].type.GetFields().size(), 3u);
  EXPECT_EQ(file.GetRegisteredTypes()[1].index, 1);
  // The described size has to match the struct, because records are read into and written from
  // plain arrays of Note.
  EXPECT_EQ(NoteType().GetRecordSize(), int(sizeof(Note)));
}

TEST(RecordFile, AnEmptyWrittenFileHoldsItsTypeTableOnly) {
  ScratchDir dir;
  std::string path = dir.Path("empty.rec");
  {
    CRecordFile file;
    ASSERT_EQ(file.Open(path.c_str(), CRecordFile::kWrite), 1);
    file.RegisterType(pointType());
    file.RegisterType(NoteType());
    EXPECT_EQ(file.ReadRecords("POINT_T", nullptr, 0), 0);
    EXPECT_EQ(file.CheckMagic(), 0);  // a write-only file cannot be read back
  }
  CRecordFile file;
  ASSERT_EQ(file.Open(path.c_str(), CRecordFile::kRead), 1);
  EXPECT_TRUE(file.GetNodes().empty());
  EXPECT_TRUE(file.GetRootRuns().Empty());
  const auto& types = file.GetFileTypes();
  ASSERT_EQ(types.size(), 2u);
  EXPECT_EQ(types[1].type.GetName(), "NOTE_T");
  const CRecordField& text = types[1].type.GetFields()[1];
  // A variable field names the field that holds its byte count, here "size".
  EXPECT_EQ(text.kind, CRecordField::kVariable);
  EXPECT_EQ(text.size, 4);
  EXPECT_EQ(text.sizeFieldName, "size");
  EXPECT_EQ(file.AddNode("x", nullptr, 0), nullptr);  // read mode
}

TEST(RecordFile, OpenFlagsDecideWhatCanBeDone) {
  ScratchDir dir;
  std::string path = dir.Path("flags.rec");
  CRecordFile file;
  EXPECT_EQ(file.Open(path.c_str(), CRecordFile::kRead | CRecordFile::kWrite), 0);
  EXPECT_EQ(file.Open(path.c_str(), CRecordFile::kRead), 0);  // no such file
  // With neither flag Open returns 1 but opens no file, so the calls below all fail, Close
  // included.
  EXPECT_EQ(file.Open(path.c_str(), 0), 1);                  // opens nothing
  EXPECT_EQ(file.AddNode("x", nullptr, 0), nullptr);
  EXPECT_EQ(file.ChangeDir(":"), 0);
  EXPECT_EQ(file.CheckMagic(), 0);
  EXPECT_EQ(file.Close(), 0);

  {
    CRecordFile bare;
    ASSERT_EQ(bare.Open(path.c_str(), CRecordFile::kWrite | CRecordFile::kNoMagic), 1);
    bare.AddNode("x", nullptr, 0);
  }
  EXPECT_NE(ReadAll(path)[0], 'T');
  CRecordFile bare;
  // The reader has to pass kNoMagic as well, since this file does not begin with the magic.
  ASSERT_EQ(bare.Open(path.c_str(), CRecordFile::kRead | CRecordFile::kNoMagic), 1);
  EXPECT_EQ(bare.ChangeDir("x"), 1);
  bare.RegisterType(pointType());
  EXPECT_EQ(bare.ReadRecords("POINT_T", nullptr, 0), 0);
}

TEST(RecordFile, EveryByteOfTheMagicIsChecked) {
  ScratchDir dir;
  std::string path = dir.Path("magic.rec");
  {
    CRecordFile file;
    file.Open(path.c_str(), CRecordFile::kWrite);
  }
  const Bytes valid = ReadAll(path);
  for (size_t i = 0; i < 10; ++i) {
    Bytes bytes = valid;
    // Flipping one bit changes any byte, and for a letter it changes only the case, so a
    // comparison that ignored case would fail here.
    bytes[i] ^= 0x20;
    WriteAll(path, bytes);
    CRecordFile file;
    // Each capture has to be ended by GetCapturedStderr before the next pass starts another.
    testing::internal::CaptureStderr();
    EXPECT_EQ(file.Open(path.c_str(), CRecordFile::kRead), 0) << i;
    EXPECT_NE(testing::internal::GetCapturedStderr().find("This format not suport"),
              std::string::npos);
    EXPECT_EQ(file.Close(), 0);
  }
}

}  // namespace
