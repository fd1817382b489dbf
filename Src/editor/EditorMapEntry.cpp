#include "editor/EditorMapEntry.h"

#include <cstring>

#include "core/StreamFile.h"
#include "editor/EditorMapFile.h"
#include "platform/win32/FileSearch.h"

EditorMapEntry ReadEditorMapEntry(const std::string& fileName) {
  EditorMapEntry entry;
  entry.path = "editormaps/" + fileName;
  if (StreamFile* file = FileOpen(entry.path.c_str(), "rb")) {
    char title[kEditorMapTitleSize] = {};
    const size_t read = FileRead(title, 1, sizeof title, file);
    entry.title.assign(title, strnlen(title, read));
    FileClose(file);
  }
  return entry;
}

std::vector<EditorMapEntry> ScanEditorMaps() {
  std::vector<EditorMapEntry> entries;
  WIN32_FIND_DATA found;
  HANDLE search = FindFirstFile("editormaps/*.qorm", &found);
  if (search == INVALID_HANDLE_VALUE) return entries;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) entries.push_back(ReadEditorMapEntry(found.cFileName));
  } while (FindNextFile(search, &found));
  FindClose(search);
  return entries;
}
