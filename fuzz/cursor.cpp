// Cursor files (".cur"): the image directory, each image's bitmap and mask, at its own size and
// scaled.
#include "FuzzSupport.h"
#include "platform/win32/CursorFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes = fuzz::Text(data, size);
  CursorPicture picture;
  DecodeCursorFile(bytes, 0, 0, picture);
  DecodeCursorFile(bytes, 32, 32, picture);
  DecodeCursorFile(bytes, 3, 200, picture);
  return 0;
}
