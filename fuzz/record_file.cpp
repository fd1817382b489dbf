// Typed-record files ("TYRFile#2"): the node tree and type table, read through the string
// table ("text.str") and the dialogue database that are built on them.
#include "FuzzSupport.h"
#include "editor/CDialogDatabase.h"
#include "editor/CStringTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path = fuzz::WriteScratchFile("text.str", data, size);
  CStringTable strings;
  strings.Load(path.c_str());
  strings.SelectLanguage(ENGLISH);
  CDialogDatabase dialogs;
  dialogs.Load(path.c_str(), &strings);
  return 0;
}
