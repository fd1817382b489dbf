/*
 * Finds the samples inside a WAV image held in memory, and builds a minimal image from samples.
 * The reader walks the chunks from offset 12, takes the format from "fmt " and stops at the first
 * "data" chunk. What it hands back points into the caller's image, which must outlive it; the
 * writer copies the bytes into a buffer of its own.
 */
#include "core/WavImage.h"

#include <cstring>
#include <limits>

#include "platform/FalseWarning.h"

namespace {

constexpr size_t kChunkHeader = 8;
constexpr size_t kPcmFormatSize = 16;
constexpr uint16_t kPcm = 1;

// Little-endian, put together byte by byte, so alignment and host byte order don't matter. The top
// byte is made unsigned first, as 0x80 shifted by 24 would overflow an int.
uint32_t read32(const unsigned char* at) { return at[0] | at[1] << 8 | at[2] << 16 | uint32_t(at[3]) << 24; }
uint16_t read16(const unsigned char* at) { return uint16_t(at[0] | at[1] << 8); }
bool isTag(const unsigned char* at, const char* tag) { return std::memcmp(at, tag, 4) == 0; }

void put32(std::vector<unsigned char>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}
void put16(std::vector<unsigned char>& out, uint16_t value) {
  out.push_back(static_cast<unsigned char>(value));
  out.push_back(static_cast<unsigned char>(value >> 8));
}

// The size test comes first, as the reads reach byte 15. On false the samples may already hold the
// refused format, so go by the result.
bool readFormat(const unsigned char* chunk, size_t size, WavSamples& samples) {
  if (size < kPcmFormatSize || read16(chunk) != kPcm) return false;
  samples.channels = read16(chunk + 2);
  samples.rate = read32(chunk + 4);
  samples.bitsPerSample = read16(chunk + 14);
  bool playable = (samples.channels == 1 || samples.channels == 2) &&
                  (samples.bitsPerSample == 8 || samples.bitsPerSample == 16);
  // OpenAL takes the rate as a signed int.
  return playable && samples.rate > 0 && samples.rate <= uint32_t(std::numeric_limits<int32_t>::max());
}

}  // namespace

bool ReadWavImage(const unsigned char* image, size_t size, WavSamples& samples) {
  samples = WavSamples();
  if (!image || size < 12 || !isTag(image, "RIFF") || !isTag(image + 8, "WAVE")) return false;
  // The RIFF chunk holds at least its "WAVE" tag, and no more than the file.
  uint32_t riffSize = read32(image + 4);
  // The size is at least 12 here, so the subtraction can't wrap.
  if (riffSize < 4 || riffSize > size - kChunkHeader) return false;
  size_t end = kChunkHeader + riffSize;
  bool haveFormat = false;
  for (size_t at = 12; end - at >= kChunkHeader;) {
    const unsigned char* header = image + at;
    size_t chunkSize = read32(header + 4);
    at += kChunkHeader;
    // Compared with the bytes left rather than added to the offset, so a huge chunk size can't
    // overflow.
    if (chunkSize > end - at) return false;
    if (isTag(header, "fmt ")) {
      if (!readFormat(image + at, chunkSize, samples)) return false;
      haveFormat = true;
    } else if (isTag(header, "data")) {
      if (!haveFormat) return false;
      // The accepted formats make this 1, 2 or 4, never 0. In 16-bit stereo it is 4, and a chunk
      // of 1003 bytes yields 1000.
      size_t frame = size_t(samples.channels) * samples.bitsPerSample / 8;
      samples.data = image + at;
      samples.size = chunkSize - chunkSize % frame;
      return true;
    }
    // Chunks are padded to an even size.
    at += chunkSize + (chunkSize & 1);
    // The pad byte can carry the offset one past the end; the loop's unsigned subtraction would
    // then wrap.
    if (at > end) return false;
  }
  return false;
}

std::vector<unsigned char> WavImageOf(const WavSamples& samples) {
  uint16_t frame = uint16_t(samples.channels * samples.bitsPerSample / 8);
  std::vector<unsigned char> out;
  // 44 is 12 bytes of RIFF header, 24 of format chunk and 8 of data header. The RIFF size leaves
  // out its own first 8 bytes, hence 36.
  out.reserve(44 + samples.size);
  QOR_FALSE_WARNING_BEGIN("-Wstringop-overflow")
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  QOR_FALSE_WARNING_END
  put32(out, uint32_t(36 + samples.size));
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put32(out, kPcmFormatSize);
  put16(out, kPcm);
  put16(out, samples.channels);
  put32(out, samples.rate);
  put32(out, samples.rate * frame);
  put16(out, frame);
  put16(out, samples.bitsPerSample);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  put32(out, uint32_t(samples.size));
  out.insert(out.end(), samples.data, samples.data + samples.size);
  return out;
}
