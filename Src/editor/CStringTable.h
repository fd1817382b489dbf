#pragma once
// The language string table, texts by language and numeric id, loaded from "text.str".
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CRecordFile;

enum Language {
  LANGUAGE_NONE = 0,
  ENGLISH = 1,
  FRENCH = 2,
  SPANISH = 3,
  ITALIAN = 4,
  GERMAN = 5,
  LANGUAGE_ALL = 6,
};

// The node name of a language ("None", "ENGLISH", ... "ALL"), or null for another id.
const char* GetLanguageName(int language);

#pragma pack(push, 1)
struct STRING_T {
  int32_t id;
  char* str;  // the text with its NUL
  int32_t size;
};
#pragma pack(pop)

void RegisterStringRecordType(CRecordFile* file);

struct CStringEntry {
  std::string text;
  int id;
};

struct CStringBlock {
  int language;
  std::vector<CStringEntry> entries;
};

class CStringTable {
 public:
  CStringTable() = default;
  CStringTable(const CStringTable&) = delete;
  CStringTable& operator=(const CStringTable&) = delete;

  // False when the file does not open for reading; the table then stays as it was.
  bool Load(const char* path);
  // A language that has no block keeps the earlier selection.
  void SelectLanguage(int language);
  // Created empty and appended when there is none.
  CStringBlock* GetBlock(int language);

  const CStringBlock* GetCurrentBlock() const { return m_current; }
  const std::vector<std::unique_ptr<CStringBlock>>& GetBlocks() const { return m_blocks; }

 private:
  void ReadBlock(CRecordFile& file, CStringBlock& block);

  std::vector<std::unique_ptr<CStringBlock>> m_blocks;
  CStringBlock* m_current = nullptr;
};
