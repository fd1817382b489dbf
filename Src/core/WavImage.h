#pragma once
// The chunks of a WAV file image, walked before any decoder sees the bytes: sound files are game
// data that may come damaged or hostile.
#include <cstddef>
#include <cstdint>
#include <vector>

struct WavSamples {
  uint16_t channels = 0;
  uint16_t bitsPerSample = 0;
  uint32_t rate = 0;
  const unsigned char* data = nullptr;  // into the image
  size_t size = 0;                      // whole frames only
};

// False unless the image is a RIFF "WAVE" whose chunks all lie within it, with a "fmt " chunk
// before its "data" chunk, in a PCM format the engine plays: 1 or 2 channels of 8 or 16 bits.
bool ReadWavImage(const unsigned char* image, size_t size, WavSamples& samples);

// The smallest WAV file image of the samples: the fmt and data chunks and nothing else.
std::vector<unsigned char> WavImageOf(const WavSamples& samples);
