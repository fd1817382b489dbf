#include "platform/vfw/AviFileWriter.h"

#include <algorithm>
#include <cstdlib>

#include "platform/crt/CrtFile.h"

namespace {
constexpr DWORD kAvifHasIndex = 0x00000010u;
constexpr DWORD kMainHeaderSize = 56;
constexpr DWORD kStreamHeaderSize = 56;
constexpr DWORD kFormatSize = sizeof(BITMAPINFOHEADER);
// "LIST" size "movi" follows the headers at this offset.
constexpr DWORD kMoviListAt = 12 + 12 + 8 + kMainHeaderSize + 12 + 8 + kStreamHeaderSize + 8 + kFormatSize;
constexpr DWORD kDefaultQuality = 0xFFFFFFFFu;

// The "avih" chunk: the numbers of the whole file.
struct MainHeader {
  DWORD microSecPerFrame;
  DWORD maxBytesPerSec;
  DWORD paddingGranularity;
  DWORD flags;
  DWORD totalFrames;
  DWORD initialFrames;
  DWORD streams;
  DWORD suggestedBufferSize;
  DWORD width;
  DWORD height;
  DWORD reserved[4];
};
static_assert(sizeof(MainHeader) == kMainHeaderSize);

// The "strh" chunk of the one video stream.
struct StreamHeader {
  DWORD type;
  DWORD handler;
  DWORD flags;
  WORD priority;
  WORD language;
  DWORD initialFrames;
  DWORD scale;
  DWORD rate;
  DWORD start;
  DWORD length;
  DWORD suggestedBufferSize;
  DWORD quality;
  DWORD sampleSize;
  WORD frameLeft, frameTop, frameRight, frameBottom;
};
static_assert(sizeof(StreamHeader) == kStreamHeaderSize);

class Bytes {
 public:
  void U32(DWORD value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(value >> (8 * i)));
  }
  void U16(WORD value) {
    out.push_back(static_cast<BYTE>(value));
    out.push_back(static_cast<BYTE>(value >> 8));
  }
  void FourCC(const char* code) { U32(mmioFOURCC(code[0], code[1], code[2], code[3])); }
  void Chunk(DWORD id, DWORD size) {
    U32(id);
    U32(size);
  }
  void Chunk(const char* code, DWORD size) { Chunk(mmioFOURCC(code[0], code[1], code[2], code[3]), size); }
  void List(const char* type, DWORD size) {
    Chunk("LIST", size);
    FourCC(type);
  }

  void Put(const MainHeader& h) {
    for (DWORD field : {h.microSecPerFrame, h.maxBytesPerSec, h.paddingGranularity, h.flags, h.totalFrames,
                        h.initialFrames, h.streams, h.suggestedBufferSize, h.width, h.height})
      U32(field);
    for (DWORD field : h.reserved) U32(field);
  }
  void Put(const StreamHeader& h) {
    U32(h.type);
    U32(h.handler);
    U32(h.flags);
    U16(h.priority);
    U16(h.language);
    for (DWORD field : {h.initialFrames, h.scale, h.rate, h.start, h.length, h.suggestedBufferSize, h.quality,
                        h.sampleSize})
      U32(field);
    for (WORD field : {h.frameLeft, h.frameTop, h.frameRight, h.frameBottom}) U16(field);
  }
  void Put(const BITMAPINFOHEADER& h) {
    U32(h.biSize);
    U32(static_cast<DWORD>(h.biWidth));
    U32(static_cast<DWORD>(h.biHeight));
    U16(h.biPlanes);
    U16(h.biBitCount);
    U32(h.biCompression);
    U32(h.biSizeImage);
    U32(static_cast<DWORD>(h.biXPelsPerMeter));
    U32(static_cast<DWORD>(h.biYPelsPerMeter));
    U32(h.biClrUsed);
    U32(h.biClrImportant);
  }

  std::vector<BYTE> out;
};

DWORD frameWidth(const BITMAPINFOHEADER& format) { return static_cast<DWORD>(std::abs(format.biWidth)); }
DWORD frameHeight(const BITMAPINFOHEADER& format) { return static_cast<DWORD>(std::abs(format.biHeight)); }
}  // namespace

AviFileWriter::~AviFileWriter() {
  if (m_file) std::fclose(m_file);
}

bool AviFileWriter::Create(const char* fileName) {
  m_file = crt::fopen(fileName, "wb");
  return m_file != nullptr;
}

DWORD AviFileWriter::ChunkId() const {
  return m_format.biCompression == BI_RGB ? mmioFOURCC('0', '0', 'd', 'b') : mmioFOURCC('0', '0', 'd', 'c');
}

std::vector<BYTE> AviFileWriter::Headers() const {
  const DWORD frames = static_cast<DWORD>(m_index.size());
  const DWORD scale = m_info.dwScale ? m_info.dwScale : 1;
  const DWORD rate = m_info.dwRate ? m_info.dwRate : 1;
  const DWORD bufferSize = std::max(m_info.dwSuggestedBufferSize, m_largestFrame);
  const MainHeader main{
      .microSecPerFrame = static_cast<DWORD>(1000000ull * scale / rate),
      .maxBytesPerSec = static_cast<DWORD>(static_cast<unsigned long long>(m_largestFrame) * rate / scale),
      .paddingGranularity = 0,
      .flags = kAvifHasIndex,
      .totalFrames = frames,
      .initialFrames = 0,
      .streams = 1,
      .suggestedBufferSize = bufferSize,
      .width = frameWidth(m_format),
      .height = frameHeight(m_format),
      .reserved = {},
  };
  const StreamHeader stream{
      .type = streamtypeVIDEO,
      .handler = m_format.biCompression == BI_RGB ? 0 : m_format.biCompression,
      .flags = m_info.dwFlags,
      .priority = m_info.wPriority,
      .language = m_info.wLanguage,
      .initialFrames = 0,
      .scale = scale,
      .rate = rate,
      .start = m_info.dwStart,
      .length = frames,
      .suggestedBufferSize = bufferSize,
      .quality = kDefaultQuality,
      .sampleSize = 0,
      .frameLeft = static_cast<WORD>(m_info.rcFrame.left),
      .frameTop = static_cast<WORD>(m_info.rcFrame.top),
      .frameRight = static_cast<WORD>(m_info.rcFrame.right),
      .frameBottom = static_cast<WORD>(m_info.rcFrame.bottom),
  };
  // The chunk holds the header alone: frames of 24 bits have no palette.
  BITMAPINFOHEADER format = m_format;
  format.biSize = kFormatSize;
  format.biClrUsed = format.biClrImportant = 0;
  Bytes b;
  // Everything after the RIFF size: the headers, the "movi" list and the index.
  b.Chunk("RIFF", kMoviListAt + 8 + m_moviSize + 8 + 16 * frames - 8);
  b.FourCC("AVI ");
  b.List("hdrl", 4 + 8 + kMainHeaderSize + 12 + 8 + kStreamHeaderSize + 8 + kFormatSize);
  b.Chunk("avih", kMainHeaderSize);
  b.Put(main);
  b.List("strl", 4 + 8 + kStreamHeaderSize + 8 + kFormatSize);
  b.Chunk("strh", kStreamHeaderSize);
  b.Put(stream);
  b.Chunk("strf", kFormatSize);
  b.Put(format);
  b.List("movi", m_moviSize);
  return b.out;
}

bool AviFileWriter::Put(const std::vector<BYTE>& bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), m_file) == bytes.size();
}

HRESULT AviFileWriter::WriteFrame(const void* data, DWORD size, DWORD flags) {
  if (!m_file) return AVIERR_FILEWRITE;
  if (!m_headersWritten) {
    if (!Put(Headers())) return AVIERR_FILEWRITE;
    m_headersWritten = true;
  }
  Bytes chunk;
  chunk.Chunk(ChunkId(), size);
  const BYTE* bytes = static_cast<const BYTE*>(data);
  chunk.out.insert(chunk.out.end(), bytes, bytes + size);
  if (size % 2) chunk.out.push_back(0);
  if (!Put(chunk.out)) return AVIERR_FILEWRITE;
  m_index.push_back({ChunkId(), flags, m_moviSize, size});
  m_moviSize += static_cast<DWORD>(chunk.out.size());
  m_largestFrame = std::max(m_largestFrame, size);
  return AVIERR_OK;
}

HRESULT AviFileWriter::Finish() {
  if (!m_file) return AVIERR_FILEWRITE;
  bool written = m_headersWritten || Put(Headers());
  if (written) {
    Bytes index;
    index.Chunk("idx1", static_cast<DWORD>(16 * m_index.size()));
    for (const IndexEntry& entry : m_index) {
      index.U32(entry.chunkId);
      index.U32(entry.flags);
      index.U32(entry.offset);
      index.U32(entry.size);
    }
    written = Put(index.out);
  }
  written = written && std::fseek(m_file, 0, SEEK_SET) == 0 && Put(Headers());
  written = std::fclose(m_file) == 0 && written;
  m_file = nullptr;
  return written ? AVIERR_OK : AVIERR_FILEWRITE;
}
