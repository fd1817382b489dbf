// A program reads files written with another layout of its record types: fields are matched by
// name, whatever their order, and each side may have fields the other lacks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "RecordFixture.h"
#include "editor/CRecordFile.h"

namespace {

// Packed like record buffers; members are checked by value (+x), as references to them may be
// misaligned.
#pragma pack(push, 1)
struct StoredItem {
  int32_t id;
  char* name;
  int32_t nameSize;
  int16_t extra;
  uint8_t wide[8];
  uint8_t narrow[2];
};
struct ReadItem {
  int32_t nameSize;
  uint8_t narrow[4];
  uint8_t wide[4];
  char* name;
  int32_t absent;
  int32_t id;
};
struct SwappedItem {
  int32_t name;  // variable in the file
  char* id;      // fixed in the file
  int32_t nameSize;
};
struct StoredPrefix {
  int32_t id, value;
};
struct Prefix {
  int32_t id, value, later;
};
#pragma pack(pop)

class RecordLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CRecordFile file;
    ASSERT_EQ(file.Open(path.c_str(), CRecordFile::kWrite), 1);
    CRecordType stored("ITEM_T");
    stored.AddField("id", 4);
    stored.AddVarField("name", "nameSize");
    stored.AddField("nameSize", 4);
    stored.AddField("extra", 2);
    stored.AddField("wide", 8);
    stored.AddField("narrow", 2);
    file.RegisterType(stored);
    CRecordType prefix("PREFIX_T");
    prefix.AddField("id", 4);
    prefix.AddField("value", 4);
    file.RegisterType(prefix);
    StoredItem items[] = {{7, const_cast<char*>("seven"), 6, -1, {1, 2, 3, 4, 5, 6, 7, 8}, {9, 10}},
                          {8, nullptr, 0, -1, {11, 12, 13, 14, 15, 16, 17, 18}, {19, 20}}};
    ASSERT_EQ(file.WriteRecords("ITEM_T", items, 2), 2);
    StoredPrefix prefixes[] = {{1, 100}, {2, 200}};
    ASSERT_EQ(file.WriteRecords("PREFIX_T", prefixes, 2), 2);
  }

  ScratchDir dir;
  std::string path = dir.Path("layout.rec");
};

TEST_F(RecordLayoutTest, FieldsMatchByNameInAnyOrder) {
  CRecordFile file;
  ASSERT_EQ(file.Open(path.c_str(), CRecordFile::kRead), 1);
  CRecordType type("ITEM_T");
  type.AddField("nameSize", 4);
  type.AddField("narrow", 4);  // stored shorter: fills the first bytes
  type.AddField("wide", 4);    // stored longer: cut to the first bytes
  type.AddVarField("name", "nameSize");
  type.AddField("absent", 4);
  type.AddField("id", 4);
  file.RegisterType(type);
  ASSERT_EQ(type.GetRecordSize(), int(sizeof(ReadItem)));

  ReadItem items[2];
  for (ReadItem& item : items) {
    std::memset(&item, 0xAB, sizeof item);
    item.name = nullptr;
  }
  ASSERT_EQ(file.ReadRecords("ITEM_T", items, 2), 2);
  EXPECT_EQ(+items[0].id, 7);
  EXPECT_EQ(+items[0].nameSize, 6);
  EXPECT_STREQ(items[0].name, "seven");
  EXPECT_EQ(+items[1].id, 8);
  EXPECT_EQ(+items[1].name, nullptr);
  const uint8_t narrow[] = {9, 10, 0xAB, 0xAB}, wide[] = {1, 2, 3, 4};
  EXPECT_EQ(std::memcmp(items[0].narrow, narrow, 4), 0);
  EXPECT_EQ(std::memcmp(items[0].wide, wide, 4), 0);
  EXPECT_EQ(uint32_t(items[1].absent), 0xABABABABu);
  std::free(items[0].name);
}

TEST_F(RecordLayoutTest, FieldsOfTheOtherKindAreSkipped) {
  CRecordFile file;
  ASSERT_EQ(file.Open(path.c_str(), CRecordFile::kRead), 1);
  CRecordType type("ITEM_T");
  type.AddField("name", 4);
  type.AddVarField("id", "nameSize");
  type.AddField("nameSize", 4);
  file.RegisterType(type);
  SwappedItem items[2] = {{-5, nullptr, 0}, {-5, nullptr, 0}};
  ASSERT_EQ(file.ReadRecords("ITEM_T", items, 2), 2);
  EXPECT_EQ(+items[0].name, -5);
  EXPECT_EQ(+items[0].id, nullptr);
  EXPECT_EQ(+items[1].nameSize, 0);
  EXPECT_EQ(+items[0].nameSize, 6);
}

TEST_F(RecordLayoutTest, AProgramTypeThatExtendsTheStoredOneKeepsItsOwnFields) {
  CRecordFile file;
  ASSERT_EQ(file.Open(path.c_str(), CRecordFile::kRead), 1);
  CRecordType type("PREFIX_T");
  type.AddField("id", 4);
  type.AddField("value", 4);
  type.AddField("later", 4);
  file.RegisterType(type);
  Prefix records[2] = {{0, 0, 33}, {0, 0, 44}};
  ASSERT_EQ(file.ReadRecords("PREFIX_T", records, 2), 2);
  EXPECT_EQ(+records[1].id, 2);
  EXPECT_EQ(+records[1].value, 200);
  EXPECT_EQ(+records[0].later, 33);
  EXPECT_EQ(+records[1].later, 44);
}

}  // namespace
