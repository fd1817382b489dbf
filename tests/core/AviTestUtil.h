#pragma once
// Reads back an AVI file of one video stream, checking as it goes that every size, header and
// index entry agrees with the bytes.
#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/vfw/BitmapInfoHeader.h"

namespace avi_test {

struct IndexEntry {
  std::string id;
  uint32_t flags, offset, size;
};

struct ParsedAvi {
  uint32_t microSecPerFrame = 0, mainFlags = 0, totalFrames = 0, streams = 0, width = 0, height = 0;
  std::string streamType, handler;
  uint32_t scale = 0, rate = 0, length = 0;
  BITMAPINFOHEADER format{};
  std::vector<std::string> frameIds;
  std::vector<std::string> frames;
  std::vector<IndexEntry> index;
};

inline uint32_t U32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b[at + i]);
  return v;
}

class Reader {
 public:
  explicit Reader(const std::string& bytes) : b(bytes) {}

  ParsedAvi Parse() {
    EXPECT_EQ(b.substr(0, 4), "RIFF");
    EXPECT_EQ(U32(b, 4), b.size() - 8) << "RIFF size";
    EXPECT_EQ(b.substr(8, 4), "AVI ");
    Walk(12, b.size(), "");
    CheckIndex();
    return avi;
  }

 private:
  // Chunks from `at` to `end`, inside the list of type `list`.
  void Walk(size_t at, size_t end, const std::string& list) {
    while (at + 8 <= end) {
      std::string id = b.substr(at, 4);
      uint32_t size = U32(b, at + 4);
      size_t data = at + 8;
      ASSERT_LE(data + size, end) << id << " runs past its list";
      if (id == "LIST") {
        std::string type = b.substr(data, 4);
        if (type == "movi") moviAt = data;
        Walk(data + 4, data + size, type);
      } else {
        Chunk(id, data, size, list);
      }
      at = data + size + (size & 1);
    }
    EXPECT_EQ(at, end) << "list " << list << " ends between chunks";
  }

  void Chunk(const std::string& id, size_t data, uint32_t size, const std::string& list) {
    if (id == "avih") {
      EXPECT_EQ(size, 56u);
      avi.microSecPerFrame = U32(b, data);
      avi.mainFlags = U32(b, data + 12);
      avi.totalFrames = U32(b, data + 16);
      avi.streams = U32(b, data + 24);
      avi.width = U32(b, data + 32);
      avi.height = U32(b, data + 36);
    } else if (id == "strh") {
      EXPECT_EQ(size, 56u);
      avi.streamType = b.substr(data, 4);
      avi.handler = b.substr(data + 4, 4);
      avi.scale = U32(b, data + 20);
      avi.rate = U32(b, data + 24);
      avi.length = U32(b, data + 32);
    } else if (id == "strf") {
      EXPECT_GE(size, sizeof(BITMAPINFOHEADER));
      std::memcpy(&avi.format, b.data() + data, sizeof avi.format);
    } else if (id == "idx1") {
      EXPECT_EQ(size % 16, 0u);
      for (size_t e = data; e + 16 <= data + size; e += 16) {
        avi.index.push_back({b.substr(e, 4), U32(b, e + 4), U32(b, e + 8), U32(b, e + 12)});
      }
    } else if (list == "movi") {
      avi.frameIds.push_back(id);
      avi.frames.push_back(b.substr(data, size));
    }
  }

  void CheckIndex() {
    ASSERT_EQ(avi.index.size(), avi.frames.size());
    for (size_t i = 0; i < avi.index.size(); ++i) {
      const IndexEntry& entry = avi.index[i];
      size_t chunk = moviAt + entry.offset;
      ASSERT_LE(chunk + 8 + entry.size, b.size());
      EXPECT_EQ(b.substr(chunk, 4), entry.id) << "index entry " << i;
      EXPECT_EQ(U32(b, chunk + 4), entry.size) << "index entry " << i;
      EXPECT_EQ(b.substr(chunk + 8, entry.size), avi.frames[i]) << "index entry " << i;
    }
  }

  const std::string& b;
  size_t moviAt = 0;
  ParsedAvi avi;
};

inline ParsedAvi ParseAvi(const std::string& bytes) { return Reader(bytes).Parse(); }

// A JPEG frame as blue-green-red pixels, top row first.
inline std::vector<uint8_t> DecodeJpeg(const std::string& jpeg, int& width, int& height) {
  tjhandle handle = tjInitDecompress();
  int subsampling = 0, colourspace = 0;
  std::vector<uint8_t> pixels;
  auto* data = reinterpret_cast<const unsigned char*>(jpeg.data());
  if (tjDecompressHeader3(handle, data, jpeg.size(), &width, &height, &subsampling, &colourspace) == 0) {
    pixels.resize(static_cast<size_t>(width) * height * 3);
    if (tjDecompress2(handle, data, jpeg.size(), pixels.data(), width, 0, height, TJPF_BGR, 0) != 0) pixels.clear();
  }
  tjDestroy(handle);
  return pixels;
}

}  // namespace avi_test
