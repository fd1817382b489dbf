#pragma once
// A map file the load dialog lists: where it is and the title it was saved under.
#include <string>
#include <vector>

struct EditorMapEntry {
  std::string path;   // "editormaps/" and the file name
  std::string title;  // empty for a file that does not open
};

EditorMapEntry ReadEditorMapEntry(const std::string& fileName);

// Every plain file "editormaps/*.qorm", sorted by name without regard to case.
std::vector<EditorMapEntry> ScanEditorMaps();
