// Typed-record files come from disk: a damaged one is refused (or, for damaged record data, read
// short) without reading outside the file's bytes, and counts never promise more than it holds.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "RecordFixture.h"
#include "editor/CRecordFile.h"

namespace {

struct NodeEntry {
  int id, parent;
  std::string name;
  std::vector<std::array<int32_t, 3>> runs;  // type index, count, offset
};

// A file built byte by byte: two NOTE_T records at the top level and under node "n".
struct HandFile {
  std::vector<std::array<int32_t, 3>> rootRuns = {{0, 2, 10}};
  std::vector<NodeEntry> nodes = {{1, 0, "n", {{0, 2, 10}}}};
  std::function<void(ByteBuilder&)> types = [](ByteBuilder& b) {
    b.I32(1).I32(0).Name("NOTE_T").I32(3);
    b.I32(0).Name("id").I32(4);
    b.I32(1).Name("text").I32(4).Name("size");
    b.I32(0).Name("size").I32(4);
  };
  std::function<void(ByteBuilder&)> records = [](ByteBuilder& b) {
    b.I32(1).I32(3).Text("ab").I32(3);
    b.I32(2).I32(0).I32(0);
  };
  std::function<void(ByteBuilder&, int32_t types, int32_t roots)> trailer =
      [](ByteBuilder& b, int32_t types, int32_t roots) { b.I32(types).I32(roots); };

  Bytes Build() const {
    ByteBuilder b;
    b.Text("TYRFile#2");
    records(b);
    int32_t roots = b.Size();
    WriteRuns(b, rootRuns);
    for (const NodeEntry& node : nodes) {
      b.I32(1).I32(node.id).I32(node.parent).U8(uint8_t(node.name.size() + 1)).Text(node.name);
      WriteRuns(b, node.runs);
    }
    int32_t typeTable = b.Size();
    types(b);
    trailer(b, typeTable, roots);
    return b.bytes;
  }
  static void WriteRuns(ByteBuilder& b, const std::vector<std::array<int32_t, 3>>& runs) {
    b.I32(int32_t(runs.size()));
    for (const auto& run : runs) b.I32(run[0]).I32(run[1]).I32(run[2]);
  }
};

// Opens the file, then reads every record of every node, as a loader would. Returns whether
// the file opened; fails the test when a count is more than the file could hold.
bool readEverything(const std::string& path, size_t fileSize) {
  CRecordFile file;
  if (!file.Open(path.c_str(), CRecordFile::kRead)) return false;
  file.RegisterType(NoteType());
  std::function<void(int)> visit = [&](int depth) {
    int count = file.ReadRecords("NOTE_T", nullptr, 0);
    EXPECT_LE(size_t(count), fileSize);
    std::vector<Note> notes(size_t(count) + 1, Note{0, nullptr, 0});
    int read = file.ReadRecords("NOTE_T", notes.data(), count + 1);
    EXPECT_LE(read, count);
    for (Note& note : notes) std::free(note.text);
    for (const std::string& child : Children(file)) {
      if (!file.ChangeDir(child.c_str())) continue;
      visit(depth + 1);
      file.ChangeDir("..");
    }
  };
  visit(0);
  return true;
}

class RecordDamageTest : public ::testing::Test {
 protected:
  // Refusals show their message box on stderr.
  void SetUp() override { testing::internal::CaptureStderr(); }
  void TearDown() override { testing::internal::GetCapturedStderr(); }

  bool Opens(const Bytes& bytes) {
    WriteAll(path, bytes);
    return readEverything(path, bytes.size());
  }

  ScratchDir dir;
  std::string path = dir.Path("damaged.rec");
};

TEST_F(RecordDamageTest, TheHandBuiltFileIsValid) {
  WriteAll(path, HandFile().Build());
  CRecordFile file;
  ASSERT_EQ(file.Open(path.c_str(), CRecordFile::kRead), 1);
  file.RegisterType(NoteType());
  ASSERT_EQ(file.SetPath("n"), 1);
  Note notes[2] = {};
  ASSERT_EQ(file.ReadRecords("NOTE_T", notes, 2), 2);
  EXPECT_STREQ(notes[0].text, "ab");
  EXPECT_EQ(+notes[1].id, 2);
  std::free(notes[0].text);
}

TEST_F(RecordDamageTest, DamagedStructureIsRefused) {
  using Damage = std::function<void(HandFile&)>;
  auto chain = [](int depth) {
    return [depth](HandFile& f) {
      f.nodes.clear();
      for (int id = 1; id <= depth; ++id) f.nodes.push_back({id, id - 1, "d", {}});
    };
  };
  auto typeTable = [](std::function<void(ByteBuilder&)> types) {
    return [types](HandFile& f) { f.types = types; };
  };
  struct Case {
    const char* what;
    Damage damage;
  } cases[] = {
      {"type table offset past the end",
       [](HandFile& f) { f.trailer = [](ByteBuilder& b, int32_t, int32_t r) { b.I32(1 << 20).I32(r); }; }},
      {"negative root run table offset",
       [](HandFile& f) { f.trailer = [](ByteBuilder& b, int32_t t, int32_t) { b.I32(t).I32(-4); }; }},
      {"root run table inside the magic",
       [](HandFile& f) { f.trailer = [](ByteBuilder& b, int32_t t, int32_t) { b.I32(t).I32(4); }; }},
      {"root run table after the type table",
       [](HandFile& f) { f.trailer = [](ByteBuilder& b, int32_t t, int32_t) { b.I32(10).I32(t); }; }},
      {"parent read nowhere before", [](HandFile& f) { f.nodes[0].parent = 7; }},
      {"node its own parent", [](HandFile& f) { f.nodes[0].parent = 1; }},
      {"two nodes each other's parent",
       [](HandFile& f) { f.nodes = {{1, 2, "a", {}}, {2, 1, "b", {}}}; }},
      {"deeper than any real file", chain(CRecordFile::kMaxDepth + 1)},
      {"node name without its NUL", [](HandFile& f) {
         f.trailer = [](ByteBuilder& b, int32_t t, int32_t r) {
           b.bytes[size_t(r) + 16 + 13 + 1] = 'x';  // after the root runs and "n"'s header
           b.I32(t).I32(r);
         };
       }},
      {"node name length 0", [](HandFile& f) {
         f.trailer = [](ByteBuilder& b, int32_t t, int32_t r) {
           b.bytes[size_t(r) + 16 + 12] = 0;
           b.I32(t).I32(r);
         };
       }},
      {"run count past the table", [](HandFile& f) { f.trailer = [](ByteBuilder& b, int32_t t, int32_t r) {
         b.Patch(size_t(r), INT_MAX);
         b.I32(t).I32(r);
       }; }},
      {"negative record count", [](HandFile& f) { f.rootRuns[0][1] = -1; }},
      {"records past the data", [](HandFile& f) { f.rootRuns[0][1] = 3; }},
      {"huge record count", [](HandFile& f) { f.nodes[0].runs[0][1] = INT_MAX; }},
      {"merged runs overflow",
       [](HandFile& f) { f.rootRuns = {{0, INT_MAX, 10}, {0, 2, 10}}; }},
      {"runs claiming the same records many times",
       [](HandFile& f) { f.rootRuns = {{0, 2, 10}, {1, 2, 10}, {0, 2, 10}, {1, 2, 10}}; }},
      {"record offset before the data", [](HandFile& f) { f.rootRuns[0][2] = 2; }},
      {"unknown type, records past the data", [](HandFile& f) { f.rootRuns[0] = {9, 1000, 10}; }},
      {"huge type count", typeTable([](ByteBuilder& b) { b.I32(INT_MAX); })},
      {"negative field count", typeTable([](ByteBuilder& b) { b.I32(1).I32(0).Name("NOTE_T").I32(-1); })},
      {"huge field count", typeTable([](ByteBuilder& b) { b.I32(1).I32(0).Name("NOTE_T").I32(INT_MAX); })},
      {"type name without its NUL",
       typeTable([](ByteBuilder& b) { b.I32(1).I32(0).I32(6).Raw("NOTE_T").I32(0); })},
      {"field name without its NUL",
       typeTable([](ByteBuilder& b) { b.I32(1).I32(0).Name("NOTE_T").I32(1).I32(0).I32(2).Raw("id").I32(4); })},
      {"size field name without its NUL", typeTable([](ByteBuilder& b) {
         b.I32(1).I32(0).Name("NOTE_T").I32(1).I32(1).Name("text").I32(4).I32(4).Raw("size");
       })},
      {"empty type name", typeTable([](ByteBuilder& b) { b.I32(1).I32(0).I32(0).I32(0); })},
      {"name length past the table", typeTable([](ByteBuilder& b) { b.I32(1).I32(0).I32(INT_MAX).Text("NOTE_T"); })},
      {"type name over 200 bytes",
       typeTable([](ByteBuilder& b) { b.I32(1).I32(0).Name(std::string(200, 'T')).I32(0); })},
      {"size field name over 184 bytes", typeTable([](ByteBuilder& b) {
         b.I32(1).I32(0).Name("NOTE_T").I32(1).I32(1).Name("text").I32(4).Name(std::string(184, 's'));
       })},
      {"negative field size",
       typeTable([](ByteBuilder& b) { b.I32(1).I32(0).Name("NOTE_T").I32(1).I32(0).Name("id").I32(-8); })},
      {"field larger than the file",
       typeTable([](ByteBuilder& b) { b.I32(1).I32(0).Name("NOTE_T").I32(1).I32(0).Name("id").I32(INT_MAX); })},
  };
  for (const Case& c : cases) {
    HandFile file;
    c.damage(file);
    EXPECT_FALSE(Opens(file.Build())) << c.what;
  }
}

TEST_F(RecordDamageTest, TreesUpToTheDepthLimitAreRead) {
  HandFile file;
  file.nodes.clear();
  for (int id = 1; id <= CRecordFile::kMaxDepth; ++id) file.nodes.push_back({id, id - 1, "d", {}});
  EXPECT_TRUE(Opens(file.Build()));
}

TEST_F(RecordDamageTest, EveryTruncationIsRefused) {
  const Bytes valid = HandFile().Build();
  for (size_t size = 0; size < valid.size(); ++size)
    EXPECT_FALSE(Opens(Bytes(valid.begin(), valid.begin() + long(size)))) << size;
}

TEST_F(RecordDamageTest, DamagedRecordDataReadsShortWithoutLeaks) {
  struct Case {
    const char* what;
    std::function<void(ByteBuilder&)> records;
  } cases[] = {
      {"text size past the data", [](ByteBuilder& b) { b.I32(1).I32(INT_MAX).Text("ab").I32(3).I32(2).I32(0).I32(0); }},
      {"negative text size", [](ByteBuilder& b) { b.I32(1).I32(-3).Text("ab").I32(3).I32(2).I32(0).I32(0); }},
      {"second text past the data", [](ByteBuilder& b) { b.I32(1).I32(3).Text("ab").I32(3).I32(2).I32(9).I32(0); }},
  };
  for (const Case& c : cases) {
    HandFile hand;
    hand.records = c.records;
    WriteAll(path, hand.Build());
    CRecordFile file;
    ASSERT_EQ(file.Open(path.c_str(), CRecordFile::kRead), 1) << c.what;
    file.RegisterType(NoteType());
    Note notes[2] = {};
    int read = file.ReadRecords("NOTE_T", notes, 2);
    EXPECT_LT(read, 2) << c.what;
    EXPECT_EQ(+notes[read].text, nullptr) << c.what;
    for (Note& note : notes) std::free(note.text);
  }
}

// Valid files written by the writer, with bytes changed, cut or set to extreme words.
TEST_F(RecordDamageTest, MutatedFilesNeverReadOutsideTheirBytes) {
  std::string source = dir.Path("source.rec");
  {
    CRecordFile file;
    ASSERT_EQ(file.Open(source.c_str(), CRecordFile::kWrite), 1);
    file.RegisterType(NoteType());
    Note notes[] = {{1, const_cast<char*>("alpha"), 6}, {2, nullptr, 0}, {3, const_cast<char*>("be"), 3}};
    file.WriteRecords("NOTE_T", notes, 3);
    CRecordNode* a = file.AddNode("a", nullptr, 0);
    CRecordNode* b = file.AddNode("b", a, 0);
    file.AddNode("c", b, 0);
    file.AddNode("d", nullptr, 0);
    file.SetPath("a:b");
    file.WriteRecords("NOTE_T", notes + 1, 2);
  }
  const Bytes valid = ReadAll(source);
  ASSERT_TRUE(Opens(valid));
  std::mt19937 random(1234);
  const int32_t extremes[] = {0, -1, 1, INT_MAX, INT_MIN, 10, 200, 0x10000};
  int opened = 0;
  for (int round = 0; round < 1000; ++round) {
    Bytes bytes = valid;
    int mutations = 1 + int(random() % 4);
    for (int m = 0; m < mutations; ++m) {
      size_t at = random() % bytes.size();
      switch (random() % 4) {
        case 0:
          bytes[at] = uint8_t(random());
          break;
        case 1:
          bytes[at] ^= uint8_t(1u << (random() % 8));
          break;
        case 2: {
          ByteBuilder word{bytes};
          size_t aligned = at & ~size_t(3);
          if (aligned + 4 <= bytes.size()) word.Patch(aligned, extremes[random() % std::size(extremes)]);
          bytes = word.bytes;
          break;
        }
        default:
          bytes.resize(at);
          break;
      }
      if (bytes.empty()) break;
    }
    opened += Opens(bytes);
  }
  // Changes to record data or names alone still open; the rest are refused.
  EXPECT_GT(opened, 0);
  EXPECT_LT(opened, 1000);
}

}  // namespace
