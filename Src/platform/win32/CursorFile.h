#pragma once
// Pictures from ".cur" cursor files: the directory of images with their hot spots, each image a
// device-independent bitmap (1, 4, 8, 24 or 32 bits a pixel) with its transparency mask.
#include <cstdint>
#include <string>
#include <vector>

struct CursorPicture {
  int width = 0;
  int height = 0;
  int hotX = 0;
  int hotY = 0;
  std::vector<uint32_t> pixels;  // ARGB, top row first
};

// Takes the image nearest to `width` x `height` and scales it to that size (0 keeps the image's
// own size). False for data that is not a cursor file or points outside itself.
bool DecodeCursorFile(const std::string& data, int width, int height, CursorPicture& picture);
