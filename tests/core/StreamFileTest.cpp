#include <gtest/gtest.h>
#include <zip.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/CPakIndex.h"
#include "core/StreamFile.h"
#include "TempDirectory.h"
#include "platform/FalseWarning.h"

namespace {
struct Member {
  std::string name;
  std::string bytes;
};

void putU32(std::string& out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>(value >> (8 * i));
}

// One directory record as the archive holds it before scrambling.
std::string pakRecord(const std::string& name, uint32_t offset, uint32_t size) {
  std::string record(kPakRecordSize, '\0');
  record.replace(0, std::min(name.size(), kPakRecordSize), name.substr(0, kPakRecordSize));
  putU32(record, kPakNameSize, offset);
  putU32(record, kPakNameSize + 4, size);
  return record;
}

void scrambleAt(std::string& archive, size_t from) {
  PakScramble(reinterpret_cast<unsigned char*>(&archive[from]), archive.size() - from, static_cast<uint32_t>(from));
}

std::string trailer(int32_t value) {
  std::string out(4, '\0');
  putU32(out, 0, static_cast<uint32_t>(value));
  return out;
}

// A well-formed pak: the members one after the other, then the directory and the trailer.
std::string makePak(const std::vector<Member>& members) {
  std::string archive, directory;
  for (const Member& m : members) {
    directory += pakRecord(m.name, static_cast<uint32_t>(archive.size()), static_cast<uint32_t>(m.bytes.size()));
    archive += m.bytes;
  }
  scrambleAt(archive, 0);
  size_t directoryStart = archive.size();
  archive += directory;
  scrambleAt(archive, directoryStart);
  return archive + trailer(-static_cast<int32_t>(members.size()));
}

// method 0 stores, Z_DEFLATED compresses.
void makeZip(const std::string& path, const std::vector<Member>& members, int method = Z_DEFLATED) {
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  ASSERT_NE(zip, nullptr);
  for (const Member& m : members) {
    zip_fileinfo info{};
    ASSERT_EQ(zipOpenNewFileInZip64(zip, m.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                                    Z_DEFAULT_COMPRESSION, 0),
              ZIP_OK);
    ASSERT_EQ(zipWriteInFileInZip(zip, m.bytes.data(), static_cast<unsigned>(m.bytes.size())), ZIP_OK);
    ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
  }
  ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

// The whole content of a stream, read through FileRead; "<none>" when it does not open.
std::string readAll(const char* path) {
  StreamFile* stream = FileOpen(path, "rb");
  if (!stream) return "<none>";
  std::string out;
  char chunk[7];
  while (size_t n = FileRead(chunk, 1, sizeof chunk, stream)) out.append(chunk, n);
  FileClose(stream);
  return out;
}

// A member stream over the given bytes, as an archive lookup hands it out.
StreamFile* memberStream(const std::string& bytes) {
  auto* stream = new StreamFile;
  stream->data = new unsigned char[bytes.size() + 1];
  std::memcpy(stream->data, bytes.data(), bytes.size());
  stream->size = static_cast<int32_t>(bytes.size());
  return stream;
}

std::vector<std::string> readLines(StreamFile* stream, int bufferSize, int maxLines = 10) {
  std::vector<std::string> lines;
  std::vector<char> buffer(static_cast<size_t>(bufferSize));
  while (maxLines-- > 0 && FileGets(buffer.data(), bufferSize, stream) && buffer[0]) lines.emplace_back(buffer.data());
  return lines;
}
}  // namespace

class StreamFileTest : public InTempDirectory {
 protected:
  void SetUp() override {
    InTempDirectory::SetUp();
    FileArchivesReset();
  }
  void TearDown() override {
    FileArchivesReset();
    InTempDirectory::TearDown();
  }
};

TEST_F(StreamFileTest, MemberReadsSeeksAndTellsLikeTheCLibrary) {
  WriteFile("data.pak", makePak({{"models\\ten.bin", "0123456789"}}));
  StreamFile* stream = FileOpen(".\\Models/TEN.bin", "rb");
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(stream->file, nullptr);
  EXPECT_EQ(stream->size, 10);

  char buffer[12] = {};
  EXPECT_EQ(FileRead(buffer, 4, 3, stream), 2u);  // 10 bytes hold two whole elements
  EXPECT_EQ(std::string(buffer, 8), "01234567");
  EXPECT_EQ(FileTell(stream), 8);
  EXPECT_FALSE(FileEOF(stream));

  EXPECT_EQ(FileSeek(stream, -3, SEEK_CUR), 0);
  EXPECT_EQ(FileRead(buffer, 1, 2, stream), 2u);
  EXPECT_EQ(std::string(buffer, 2), "56");
  EXPECT_EQ(FileSeek(stream, 0, SEEK_END), 0);
  EXPECT_TRUE(FileEOF(stream));
  EXPECT_EQ(FileRead(buffer, 1, 1, stream), 0u);

  struct Seek {
    long offset;
    int origin;
  } refused[] = {{11, SEEK_SET}, {1, SEEK_END}, {-11, SEEK_END}, {-1, SEEK_SET}, {0, 3}, {0x7FFFFFFFFFFFFFFF, SEEK_END}};
  EXPECT_EQ(FileSeek(stream, 4, SEEK_SET), 0);
  for (const Seek& s : refused) {
    EXPECT_EQ(FileSeek(stream, s.offset, s.origin), -1) << s.offset << " from " << s.origin;
    EXPECT_EQ(FileTell(stream), 4);
  }
  EXPECT_EQ(FileClose(stream), 1);
}

TEST_F(StreamFileTest, MemberLinesDropCarriageReturnsAndDoubledBackslashes) {
  struct Case {
    std::string bytes;
    int bufferSize;
    std::vector<std::string> lines;
  } cases[] = {
      {"ab\r\ncd", 64, {"ab\n", "cd"}},
      {"\n", 64, {"\n"}},
      {"a\rb\n", 64, {"a\rb\n"}},
      {"path\\\\to\\x\\", 64, {"path\\to\\x\\"}},
      {"abcdef\n", 4, {"abc", "def", "\n"}},
      {"ab\r\n", 3, {"ab", "\n"}},
      {std::string(5000, 'x') + "\n", 256, {std::string(255, 'x'), std::string(255, 'x')}},
  };
  for (const Case& c : cases) {
    StreamFile* stream = memberStream(c.bytes);
    EXPECT_EQ(readLines(stream, c.bufferSize, static_cast<int>(c.lines.size())), c.lines) << c.bytes.substr(0, 20);
    FileClose(stream);
  }

  StreamFile* stream = memberStream("x");
  char buffer[4] = "zzz";
  EXPECT_EQ(FileGets(buffer, 4, stream), buffer);
  EXPECT_EQ(FileGets(buffer, 4, stream), buffer);  // the end gives an empty line, not null
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(FileGets(buffer, 0, stream), nullptr);
  FileClose(stream);
}

TEST_F(StreamFileTest, NullStreamsFailQuietly) {
  char buffer[4];
  EXPECT_EQ(FileOpen(nullptr, "rb"), nullptr);
  EXPECT_EQ(FileOpen("missing.txt", "rb"), nullptr);
  EXPECT_EQ(FileRead(buffer, 1, 4, nullptr), 0u);
  EXPECT_EQ(FileSeek(nullptr, 0, SEEK_SET), -1);
  EXPECT_EQ(FileTell(nullptr), -1);
  EXPECT_EQ(FileGets(buffer, 4, nullptr), nullptr);
  EXPECT_EQ(FileClose(nullptr), 0);
}

TEST_F(StreamFileTest, LooseFilesComeFirstThenPaksThenTheZip) {
  WriteFile("data.pak", makePak({{"textures\\stone.tga", "pak0"}, {"both.txt", "pak0"}, {"loose.txt", "pak0"}}));
  WriteFile("data3.pak", makePak({{"both.txt", "pak3"}}));
  makeZip("data.zip", {{"textures/stone.tga", "zip"}, {"sounds/zip-only.wav", "zip"}, {"loose.txt", "zip"}});
  WriteFile("Loose.TXT", "loose");

  EXPECT_EQ(readAll("Textures/Stone.TGA"), "pak0");
  EXPECT_EQ(readAll("both.txt"), "pak3");
  EXPECT_EQ(readAll("Sounds\\Zip-Only.wav"), "zip");
  EXPECT_EQ(readAll("loose.txt"), "loose");
  EXPECT_EQ(readAll("nowhere.txt"), "<none>");

  // Writing never reaches into the archives: it makes a loose file that then wins.
  StreamFile* out = FileOpen("both.txt", "wb");
  ASSERT_NE(out, nullptr);
  ASSERT_NE(out->file, nullptr);
  EXPECT_EQ(FileClose(out), 1);
  EXPECT_EQ(readAll("both.txt"), "");
  EXPECT_EQ(FileOpen("sounds\\nothing.wav", "wb"), nullptr);  // no such folder on disk
}

TEST_F(StreamFileTest, ZipMembersReadBackWhole) {
  std::string big;
  for (int i = 0; i < 20000; ++i) big += static_cast<char>('a' + (i * 7) % 26);
  const std::vector<Member> members = {{"a.txt", "alpha"}, {"Dir/Big.bin", big}, {"empty", ""}, {"dir/sub/", ""}};
  makeZip("data.zip", members);
  for (const Member& m : members) {
    if (m.name.back() == '/') continue;
    EXPECT_EQ(readAll(m.name.c_str()), m.bytes) << m.name;
  }
  EXPECT_EQ(readAll("dir\\big.bin"), big);

  int size = -1;
  StreamFile stream;
  EXPECT_TRUE(ArchiveLookup("A.TXT", &stream, &size));
  EXPECT_EQ(size, 5);
  delete[] stream.data;
  EXPECT_FALSE(ArchiveLookup("a.txt", &stream, nullptr));  // no size output
}

TEST_F(StreamFileTest, DamagedPaksKeepOnlyTheirSoundRecords) {
  const std::string good = "good bytes";
  struct Case {
    const char* what;
    std::string archive;
  };
  auto withRecords = [&](std::vector<std::string> records) {
    std::string archive = good;
    scrambleAt(archive, 0);
    size_t start = archive.size();
    for (const std::string& r : records) archive += r;
    scrambleAt(archive, start);
    return archive + trailer(-static_cast<int32_t>(records.size()));
  };
  std::string goodRecord = pakRecord("good.txt", 0, static_cast<uint32_t>(good.size()));
  const std::string longName(kPakNameSize, 'n');
  std::string unterminated = pakRecord(longName, 0, 4);
  Case cases[] = {
      {"past the end", withRecords({pakRecord("bad.txt", 4, 1000), goodRecord})},
      {"offset wraps", withRecords({pakRecord("bad.txt", 0xFFFFFFF0u, 0x20), goodRecord})},
      {"parent folder", withRecords({pakRecord("..\\bad.txt", 0, 4), pakRecord("a\\..\\..\\bad.txt", 0, 4), goodRecord})},
      {"absolute", withRecords({pakRecord("\\bad.txt", 0, 4), pakRecord("c:\\bad.txt", 0, 4), goodRecord})},
      {"unterminated name", withRecords({goodRecord, unterminated})},
      {"empty name", withRecords({pakRecord(".\\", 0, 4), goodRecord})},
  };
  for (const Case& c : cases) {
    FileArchivesReset();
    WriteFile("data.pak", c.archive);
    int size = 0;
    StreamFile stream;
    for (const char* bad : {"bad.txt", "..\\bad.txt", "\\bad.txt", "c:\\bad.txt", longName.c_str()})
      EXPECT_FALSE(PakLookup(bad, &stream, &size)) << c.what << ": " << bad;
    ASSERT_TRUE(PakLookup("good.txt", &stream, &size)) << c.what;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(stream.data), static_cast<size_t>(size)), good) << c.what;
    delete[] stream.data;
  }
}

TEST_F(StreamFileTest, PaksWithABrokenDirectoryContributeNothing) {
  std::string record = pakRecord("a.txt", 0, 1);
  QOR_FALSE_WARNING_BEGIN("-Wrestrict")
  const std::string archives[] = {
      "",
      "ab",
      "x" + trailer(0),
      "x" + trailer(5),
      "x" + record + trailer(-2),  // two records do not fit
      "x" + trailer(INT32_MIN),
  };
  QOR_FALSE_WARNING_END
  for (const std::string& archive : archives) {
    FileArchivesReset();
    WriteFile("data.pak", archive);
    StreamFile stream;
    int size = 0;
    EXPECT_FALSE(PakLookup("a.txt", &stream, &size)) << archive.size();
  }
  StreamFile stream;
  int size = 0;
  EXPECT_FALSE(PakLookup(std::string(300, 'a').c_str(), &stream, &size));
}

TEST_F(StreamFileTest, DamagedZipsServeNothingUnsound) {
  const std::string text = "stored text that the checksum covers";
  makeZip("good.zip", {{"a.txt", text}, {"../escape.txt", "x"}, {"/etc/abs.txt", "x"}}, 0);
  const std::string zip = ReadFile("good.zip");

  std::string flipped = zip;
  flipped[zip.find(text) + 3] ^= 1;
  size_t central = zip.find("PK\x01\x02");
  ASSERT_NE(central, std::string::npos);
  std::string tooLarge = zip, tooSmall = zip;
  putU32(tooLarge, central + 24, static_cast<uint32_t>(text.size() + 100));  // uncompressed size
  putU32(tooSmall, central + 24, static_cast<uint32_t>(text.size() - 1));

  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"truncated", zip.substr(0, zip.size() / 2)},
      {"not a zip", std::string(200, 'z')},
      {"checksum mismatch", flipped},
      {"size too large", tooLarge},
      {"size too small", tooSmall},
  };
  for (const Case& c : cases) {
    FileArchivesReset();
    WriteFile("data.zip", c.bytes);
    EXPECT_EQ(readAll("a.txt"), "<none>") << c.what;
  }

  FileArchivesReset();
  WriteFile("data.zip", zip);
  EXPECT_EQ(readAll("a.txt"), text);
  EXPECT_EQ(readAll("../escape.txt"), "<none>");
  EXPECT_EQ(readAll("/etc/abs.txt"), "<none>");
}
