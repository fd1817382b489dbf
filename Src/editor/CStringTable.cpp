#include "editor/CStringTable.h"

#include <cstdlib>

#include "editor/CRecordFile.h"
#include "platform/crt/CrtString.h"

namespace {

const char* const kLanguageNames[] = {"None", "ENGLISH", "FRENCH", "SPANISH",
                                      "ITALIAN", "GERMAN", "ALL"};
constexpr int kLanguageCount = sizeof(kLanguageNames) / sizeof(kLanguageNames[0]);

int findLanguage(const char* name) {
  for (int language = 0; language < kLanguageCount; ++language)
    if (crt::stricmp(name, kLanguageNames[language]) == 0) return language;
  return -1;
}

}  // namespace

const char* GetLanguageName(int language) {
  return language >= 0 && language < kLanguageCount ? kLanguageNames[language] : nullptr;
}

void RegisterStringRecordType(CRecordFile* file) {
  CRecordType type("STRING_T");
  type.AddField("id", 4);
  type.AddVarField("str", "size");
  type.AddField("size", 4);
  file->RegisterType(type);
}

bool CStringTable::Load(const char* path) {
  CRecordFile file;
  if (!file.Open(path, CRecordFile::kRead)) return false;
  RegisterStringRecordType(&file);
  // Node names match a language in any case...
  file.ForEachChild([](const char* name, void* user) {
    int language = findLanguage(name);
    if (language >= 0) static_cast<CStringTable*>(user)->GetBlock(language);
  }, this);
  for (const auto& block : m_blocks) ReadBlock(file, *block);
  file.Close();
  return true;
}

// ...but the block is read from the node of its exact name; one named in another case gives
// an empty block.
void CStringTable::ReadBlock(CRecordFile& file, CStringBlock& block) {
  if (!file.ChangeDir(GetLanguageName(block.language))) return;
  for (STRING_T& record : ReadAllRecords<STRING_T>(file, "STRING_T")) {
    block.entries.push_back(CStringEntry{record.str ? record.str : "", record.id});
    std::free(record.str);
  }
  file.ChangeDir(":");
}

void CStringTable::SelectLanguage(int language) {
  for (const auto& block : m_blocks) {
    if (block->language == language) {
      m_current = block.get();
      return;
    }
  }
}

CStringBlock* CStringTable::GetBlock(int language) {
  for (const auto& block : m_blocks)
    if (block->language == language) return block.get();
  m_blocks.push_back(std::make_unique<CStringBlock>(CStringBlock{language, {}}));
  return m_blocks.back().get();
}
