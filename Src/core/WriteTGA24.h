#pragma once
// Uncompressed TGA pictures, as the console writes its font sheet and the water its bump maps.
#include <cstdint>

// Pixels: width x height x 3 bytes, red, green, blue, rows from the bottom up. The buffer is
// swapped to the file's blue, green, red in place while writing and swapped back, so it is
// unchanged on return. 1 on success; 0 when the file cannot be written or the size does not fit
// the format (0 to 65535 each way).
int WriteTGA24(const char* path, int width, int height, unsigned char* pixels);

// The same with an alpha channel: width x height A8R8G8B8 values, rows from the bottom up.
int WriteTGA32(const char* path, int width, int height, const uint32_t* pixels);
// The same only where no file stands: a file at the path is kept whole, and 0 returned.
int WriteNewTGA32(const char* path, int width, int height, const uint32_t* pixels);

// Exchanges the first and third byte of each 3-byte pixel; nothing for an empty picture.
void SwapRedBlue24(unsigned char* pixels, int width, int height);
