#include "editor/CDialogDatabase.h"

#include <string>

#include "editor/CRecordFile.h"
#include "platform/crt/CrtString.h"

void RegisterDialogRecordTypes(CRecordFile* file) {
  CRecordType replica("DIALOG_REPLIC_T");
  for (const char* name : {"x", "y", "w", "h"}) replica.AddField(name, 4);
  replica.AddField("bSelected", 1);
  replica.AddField("mID", 4);
  replica.AddField("mQuestionID", 4);
  replica.AddField("mPreQuestionID", 4);
  file->RegisterType(replica);
  CRecordType answer("DIALOG_ANSWER_T");
  for (const char* name : {"mNextReplicID", "mAnswerID", "mResultID"}) answer.AddField(name, 4);
  file->RegisterType(answer);
}

CDialogAnswer& CDialogReplica::AddAnswer(int answerId, int nextReplicaId) {
  answers.push_back(CDialogAnswer{nextReplicaId, answerId, -1});
  return answers.back();
}

bool CDialogDatabase::Load(const char* path, CStringTable* strings) {
  m_strings = strings;
  return ReadFile(path);
}

bool CDialogDatabase::ReadFile(const char* path) {
  CRecordFile file;
  if (!file.Open(path, CRecordFile::kRead)) return false;
  RegisterDialogRecordTypes(&file);
  file.ForEachChild([](const char* name, void* user) {
    int id = crt::atoi(name);
    if (id > 0) static_cast<CDialogDatabase*>(user)->m_dialogs.push_back(
        std::make_unique<CDialog>(CDialog{id, {}}));
  }, this);
  for (const auto& dialog : m_dialogs) ReadDialog(file, *dialog);
  file.Close();
  return true;
}

// A node that is missing contributes nothing and leaves the position where it was.
void CDialogDatabase::ReadDialog(CRecordFile& file, CDialog& dialog) {
  if (!file.ChangeDir(std::to_string(dialog.id).c_str())) return;
  for (const DIALOG_REPLIC_T& record : ReadAllRecords<DIALOG_REPLIC_T>(file, "DIALOG_REPLIC_T")) {
    auto replica = std::make_unique<CDialogReplica>();
    replica->x = record.x;
    replica->y = record.y;
    replica->w = record.w;
    replica->h = record.h;
    replica->bSelected = record.bSelected;
    replica->mID = record.mID;
    replica->mQuestionID = record.mQuestionID;
    ReadAnswers(file, *replica);
    dialog.replicas.push_back(std::move(replica));
  }
  file.ChangeDir(":");
}

void CDialogDatabase::ReadAnswers(CRecordFile& file, CDialogReplica& replica) {
  if (!file.ChangeDir(("ANSWERS_" + std::to_string(replica.mID)).c_str())) return;
  for (const DIALOG_ANSWER_T& record : ReadAllRecords<DIALOG_ANSWER_T>(file, "DIALOG_ANSWER_T"))
    replica.AddAnswer(record.mAnswerID, record.mNextReplicID).mResultID = record.mResultID;
  file.ChangeDir("..");
}
