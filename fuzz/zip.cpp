// The zip archive ("data.zip"): its central directory listed, then entries inflated whole.
#include "FuzzSupport.h"
#include "core/CZipArchive.h"
#include "core/StreamFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path = fuzz::WriteScratchFile("data.zip", data, size);
  CZipArchive archive;
  if (!archive.Open(path.c_str())) return 0;
  for (const char* name : {"scripts\\main.lua", "textures\\a.tga", "x"}) {
    StreamFile stream;
    int bytes = 0;
    if (archive.Lookup(name, &stream, &bytes)) delete[] stream.data;
  }
  return 0;
}
