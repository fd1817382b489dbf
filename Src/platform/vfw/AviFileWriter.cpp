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
  void Chunk(const char* code, DWORD size) {
    FourCC(code);
    U32(size);
  }
  void List(const char* type, DWORD size) {
    Chunk("LIST", size);
    FourCC(type);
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
  DWORD frames = static_cast<DWORD>(m_index.size());
  DWORD scale = m_info.dwScale ? m_info.dwScale : 1;
  DWORD rate = m_info.dwRate ? m_info.dwRate : 1;
  DWORD bufferSize = std::max(m_info.dwSuggestedBufferSize, m_largestFrame);
  Bytes b;
  // Everything after the RIFF size: the headers, the "movi" list and the index.
  b.Chunk("RIFF", kMoviListAt + 8 + m_moviSize + 8 + 16 * frames - 8);
  b.FourCC("AVI ");
  b.List("hdrl", 4 + 8 + kMainHeaderSize + 12 + 8 + kStreamHeaderSize + 8 + kFormatSize);
  b.Chunk("avih", kMainHeaderSize);
  b.U32(static_cast<DWORD>(1000000ull * scale / rate));
  b.U32(static_cast<DWORD>(static_cast<unsigned long long>(m_largestFrame) * rate / scale));
  b.U32(0);
  b.U32(kAvifHasIndex);
  b.U32(frames);
  b.U32(0);
  b.U32(1);
  b.U32(bufferSize);
  b.U32(frameWidth(m_format));
  b.U32(frameHeight(m_format));
  for (int i = 0; i < 4; ++i) b.U32(0);
  b.List("strl", 4 + 8 + kStreamHeaderSize + 8 + kFormatSize);
  b.Chunk("strh", kStreamHeaderSize);
  b.U32(streamtypeVIDEO);
  b.U32(m_format.biCompression == BI_RGB ? 0 : m_format.biCompression);
  b.U32(m_info.dwFlags);
  b.U16(m_info.wPriority);
  b.U16(m_info.wLanguage);
  b.U32(0);
  b.U32(scale);
  b.U32(rate);
  b.U32(m_info.dwStart);
  b.U32(frames);
  b.U32(bufferSize);
  b.U32(0xFFFFFFFFu);  // default quality
  b.U32(0);
  b.U16(static_cast<WORD>(m_info.rcFrame.left));
  b.U16(static_cast<WORD>(m_info.rcFrame.top));
  b.U16(static_cast<WORD>(m_info.rcFrame.right));
  b.U16(static_cast<WORD>(m_info.rcFrame.bottom));
  b.Chunk("strf", kFormatSize);
  b.U32(kFormatSize);
  b.U32(static_cast<DWORD>(m_format.biWidth));
  b.U32(static_cast<DWORD>(m_format.biHeight));
  b.U16(m_format.biPlanes);
  b.U16(m_format.biBitCount);
  b.U32(m_format.biCompression);
  b.U32(m_format.biSizeImage);
  b.U32(static_cast<DWORD>(m_format.biXPelsPerMeter));
  b.U32(static_cast<DWORD>(m_format.biYPelsPerMeter));
  b.U32(0);
  b.U32(0);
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
  chunk.U32(ChunkId());
  chunk.U32(size);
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
