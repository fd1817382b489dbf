// The string table and the dialogue database, loaded from record files the tests write.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "RecordFixture.h"
#include "editor/CDialogDatabase.h"
#include "editor/CRecordFile.h"
#include "editor/CStringTable.h"

namespace {

STRING_T String(int id, const char* text) {
  return STRING_T{id, const_cast<char*>(text), text ? int32_t(std::strlen(text) + 1) : 0};
}

template <class Record>
void writeIn(CRecordFile& file, const char* path, const char* type, std::vector<Record> records) {
  ASSERT_EQ(file.SetPath(path), 1) << path;
  ASSERT_EQ(file.WriteRecords(type, records.data(), int(records.size())), int(records.size()));
}

class StringTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CRecordFile file;
    ASSERT_EQ(file.Open(path.c_str(), CRecordFile::kWrite), 1);
    RegisterStringRecordType(&file);
    for (const char* name : {"ENGLISH", "french", "Klingon", "GERMAN", "English"})
      file.AddNode(name, nullptr, 0);
    // Read by no block: only language nodes hold a language's texts.
    writeIn(file, ":", "STRING_T", std::vector<STRING_T>{String(99, "root")});
    writeIn(file, ":ENGLISH", "STRING_T", std::vector<STRING_T>{String(1, "Hello"), String(2, nullptr)});
    writeIn(file, ":french", "STRING_T", std::vector<STRING_T>{String(1, "Bonjour")});
    writeIn(file, ":GERMAN", "STRING_T", std::vector<STRING_T>{String(7, "Hallo")});
    writeIn(file, ":English", "STRING_T", std::vector<STRING_T>{String(3, "other case")});
  }

  ScratchDir dir;
  std::string path = dir.Path("text.str");
};

TEST_F(StringTableTest, LanguageNodesFillTheirBlocks) {
  CStringTable table;
  ASSERT_TRUE(table.Load(path.c_str()));
  const auto& blocks = table.GetBlocks();
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[0]->language, ENGLISH);
  EXPECT_EQ(blocks[1]->language, FRENCH);
  EXPECT_EQ(blocks[2]->language, GERMAN);

  const auto& english = blocks[0]->entries;
  ASSERT_EQ(english.size(), 2u);
  EXPECT_EQ(english[0].id, 1);
  EXPECT_EQ(english[0].text, "Hello");
  EXPECT_EQ(english[1].id, 2);
  EXPECT_EQ(english[1].text, "");
  EXPECT_TRUE(blocks[1]->entries.empty());  // "french" is not entered as "FRENCH"
  ASSERT_EQ(blocks[2]->entries.size(), 1u);
  EXPECT_EQ(blocks[2]->entries[0].text, "Hallo");
}

TEST_F(StringTableTest, SelectingALanguageWithoutABlockKeepsTheSelection) {
  CStringTable table;
  table.SelectLanguage(ENGLISH);
  EXPECT_EQ(table.GetCurrentBlock(), nullptr);
  ASSERT_TRUE(table.Load(path.c_str()));
  table.SelectLanguage(GERMAN);
  table.SelectLanguage(SPANISH);
  table.SelectLanguage(42);
  ASSERT_NE(table.GetCurrentBlock(), nullptr);
  EXPECT_EQ(table.GetCurrentBlock()->language, GERMAN);
  EXPECT_EQ(table.GetBlock(SPANISH)->language, SPANISH);
  EXPECT_EQ(table.GetBlocks().size(), 4u);
}

TEST(TextDatabase, MissingOrForeignFilesLeaveTheModulesEmpty) {
  ScratchDir dir;
  std::string foreign = dir.Path("foreign.str");
  WriteAll(foreign, Bytes(64, 'x'));
  for (const std::string& path : {dir.Path("missing.str"), foreign}) {
    testing::internal::CaptureStderr();
    CStringTable table;
    EXPECT_FALSE(table.Load(path.c_str())) << path;
    EXPECT_TRUE(table.GetBlocks().empty());
    CDialogDatabase dialogs;
    EXPECT_FALSE(dialogs.Load(path.c_str(), &table)) << path;
    EXPECT_TRUE(dialogs.GetDialogs().empty());
    EXPECT_EQ(dialogs.GetStringTable(), &table);
    testing::internal::GetCapturedStderr();
  }
}

DIALOG_REPLIC_T replica(int id, int question) {
  return DIALOG_REPLIC_T{10 * id, 20, 30, 40, uint8_t(id % 2), id, question, 555};
}

TEST(DialogDatabase, DialoguesReadTheirReplicasAndAnswers) {
  ScratchDir dir;
  std::string path = dir.Path("text.dlg");
  {
    CRecordFile file;
    ASSERT_EQ(file.Open(path.c_str(), CRecordFile::kWrite), 1);
    RegisterDialogRecordTypes(&file);
    for (const char* name : {"0012", "3", "talk", "-4", "7"}) file.AddNode(name, nullptr, 0);
    file.SetPath("3");
    for (const char* name : {"ANSWERS_5", "ANSWERS_9"}) file.AddNode(name, file.GetCurrentNode(), 0);
    file.SetPath(":7");
    file.AddNode("ANSWERS_1", file.GetCurrentNode(), 0);
    writeIn(file, ":3", "DIALOG_REPLIC_T", std::vector<DIALOG_REPLIC_T>{replica(5, 50), replica(6, 60), replica(9, 90)});
    writeIn(file, ":3:ANSWERS_5", "DIALOG_ANSWER_T", std::vector<DIALOG_ANSWER_T>{{6, 1, 11}, {9, 2, 12}});
    writeIn(file, ":3:ANSWERS_9", "DIALOG_ANSWER_T", std::vector<DIALOG_ANSWER_T>{{5, 3, 13}});
    writeIn(file, ":7", "DIALOG_REPLIC_T", std::vector<DIALOG_REPLIC_T>{replica(1, 10)});
    writeIn(file, ":7:ANSWERS_1", "DIALOG_ANSWER_T", std::vector<DIALOG_ANSWER_T>{{0, 4, 14}});
  }
  CStringTable strings;
  CDialogDatabase database;
  ASSERT_TRUE(database.Load(path.c_str(), &strings));
  EXPECT_EQ(database.GetStringTable(), &strings);
  const auto& dialogs = database.GetDialogs();
  ASSERT_EQ(dialogs.size(), 3u);
  EXPECT_EQ(dialogs[0]->id, 12);  // looked up as "12": no such node
  EXPECT_TRUE(dialogs[0]->replicas.empty());

  const auto& replicas = dialogs[1]->replicas;
  ASSERT_EQ(replicas.size(), 3u);
  const CDialogReplica& first = *replicas[0];
  EXPECT_EQ(first.x, 50);
  EXPECT_EQ(first.h, 40);
  EXPECT_EQ(first.bSelected, 1);
  EXPECT_EQ(first.mID, 5);
  EXPECT_EQ(first.mQuestionID, 50);
  EXPECT_EQ(first.mPreQuestionID, -1);
  ASSERT_EQ(first.answers.size(), 2u);
  EXPECT_EQ(first.answers[1].mNextReplicID, 9);
  EXPECT_EQ(first.answers[1].mAnswerID, 2);
  EXPECT_EQ(first.answers[1].mResultID, 12);
  EXPECT_TRUE(replicas[1]->answers.empty());  // no "ANSWERS_6"
  ASSERT_EQ(replicas[2]->answers.size(), 1u);
  EXPECT_EQ(replicas[2]->answers[0].mResultID, 13);

  ASSERT_EQ(dialogs[2]->id, 7);
  ASSERT_EQ(dialogs[2]->replicas.size(), 1u);
  ASSERT_EQ(dialogs[2]->replicas[0]->answers.size(), 1u);
  EXPECT_EQ(dialogs[2]->replicas[0]->answers[0].mAnswerID, 4);
}

}  // namespace
