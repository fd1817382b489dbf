#pragma once
// The dialogue database, loaded from "text.dlg": dialogues made of replicas, each replica with
// the answers that lead on from it.
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class CRecordFile;
class CStringTable;

#pragma pack(push, 1)
struct DIALOG_REPLIC_T {
  int32_t x, y, w, h;
  uint8_t bSelected;
  int32_t mID;
  int32_t mQuestionID;
  int32_t mPreQuestionID;
};
struct DIALOG_ANSWER_T {
  int32_t mNextReplicID;
  int32_t mAnswerID;
  int32_t mResultID;
};
#pragma pack(pop)

void RegisterDialogRecordTypes(CRecordFile* file);

struct CDialogAnswer {
  int mNextReplicID;
  int mAnswerID;
  int mResultID;
};

class CDialogReplica {
 public:
  // The answer's mResultID starts at -1. The reference stays valid as answers are added.
  CDialogAnswer& AddAnswer(int answerId, int nextReplicaId);

  int x = 0, y = 0, w = 0, h = 0;
  uint8_t bSelected = 0;
  int mID = 0;
  int mPreQuestionID = -1;  // not kept from the file
  int mQuestionID = 0;
  std::deque<CDialogAnswer> answers;
};

struct CDialog {
  int id;
  std::vector<std::unique_ptr<CDialogReplica>> replicas;
};

class CDialogDatabase {
 public:
  CDialogDatabase() = default;
  CDialogDatabase(const CDialogDatabase&) = delete;
  CDialogDatabase& operator=(const CDialogDatabase&) = delete;

  // True when the file was opened. The string table is kept for the dialogues' texts.
  bool Load(const char* path, CStringTable* strings);
  bool ReadFile(const char* path);

  const std::vector<std::unique_ptr<CDialog>>& GetDialogs() const { return m_dialogs; }
  CStringTable* GetStringTable() const { return m_strings; }

 private:
  void ReadDialog(CRecordFile& file, CDialog& dialog);
  void ReadAnswers(CRecordFile& file, CDialogReplica& replica);

  std::vector<std::unique_ptr<CDialog>> m_dialogs;
  CStringTable* m_strings = nullptr;
};
