// Pak archives ("data.pak"): the trailer and directory, and members read whole through them.
#include "FuzzSupport.h"
#include "core/CPakIndex.h"
#include "core/StreamFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteScratchFile("data.pak", data, size);
  CPakIndex index;
  index.Build();
  for (const char* name : {"scripts\\main.lua", "textures\\a.tga", "x"}) {
    StreamFile stream;
    int bytes = 0;
    if (index.Lookup(name, &stream, &bytes)) delete[] stream.data;
  }
  return 0;
}
