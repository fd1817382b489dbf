#include "platform/vfw/Vfw.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/vfw/AviFileWriter.h"
#include "platform/vfw/MjpegEncoder.h"

struct IAVIFile {
  ULONG references = 1;
  AviFileWriter writer;
  bool hasStream = false;
};

struct IAVIStream {
  virtual ~IAVIStream() = default;
  virtual HRESULT SetFormat(const BITMAPINFOHEADER& format) = 0;
  virtual HRESULT Write(const BYTE* data, LONG size, DWORD flags) = 0;

  ULONG references = 1;
};

namespace {
constexpr DWORD kVersion110 = 0x010A0000u;
constexpr DWORD kDefaultQuality = 9000;
constexpr LONG kMaxFrameSide = 16384;

LONG imageSize(const BITMAPINFOHEADER& format) {
  return std::abs(format.biHeight) * (((format.biWidth * format.biBitCount + 31) / 32) * 4);
}

// The stream as it is stored in the file.
class RawStream : public IAVIStream {
 public:
  RawStream(IAVIFile* file, const AVISTREAMINFO& info) : m_file(file) {
    ++file->references;
    file->hasStream = true;
    file->writer.SetStreamInfo(info);
  }
  ~RawStream() override { AVIFileRelease(m_file); }

  HRESULT SetFormat(const BITMAPINFOHEADER& format) override {
    if (m_file->writer.HasFrames()) return AVIERR_UNSUPPORTED;
    m_file->writer.SetFormat(format);
    m_hasFormat = true;
    return AVIERR_OK;
  }
  HRESULT Write(const BYTE* data, LONG size, DWORD flags) override {
    if (!m_hasFormat) return AVIERR_BADFORMAT;
    return m_file->writer.WriteFrame(data, static_cast<DWORD>(size), flags);
  }

 private:
  IAVIFile* m_file;
  bool m_hasFormat = false;
};

// Takes 24-bit bitmaps and hands the raw stream Motion-JPEG frames or the bitmaps themselves.
class CompressedStream : public IAVIStream {
 public:
  CompressedStream(RawStream* target, DWORD handler, DWORD quality)
      : m_target(target), m_handler(handler), m_quality(static_cast<int>(quality / 100)) {
    ++target->references;
    if (handler == comptypeMJPG) m_encoder = std::make_unique<MjpegEncoder>();
  }
  ~CompressedStream() override { AVIStreamRelease(m_target); }

  bool IsReady() const { return m_handler == comptypeDIB || (m_encoder && m_encoder->IsReady()); }

  HRESULT SetFormat(const BITMAPINFOHEADER& format) override {
    if (format.biBitCount != 24 || format.biCompression != BI_RGB || format.biWidth <= 0 || format.biHeight == 0 ||
        format.biWidth > kMaxFrameSide || std::abs(format.biHeight) > kMaxFrameSide) {
      return AVIERR_BADFORMAT;
    }
    BITMAPINFOHEADER stored = format;
    if (m_encoder) stored.biCompression = comptypeMJPG;
    stored.biSizeImage = static_cast<DWORD>(imageSize(format));
    HRESULT result = m_target->SetFormat(stored);
    if (result == AVIERR_OK) m_input = format;
    return result;
  }

  HRESULT Write(const BYTE* data, LONG size, DWORD flags) override {
    if (m_input.biSize == 0) return AVIERR_BADFORMAT;
    LONG frameSize = imageSize(m_input);
    if (size < frameSize) return AVIERR_BADPARAM;
    if (!m_encoder) return m_target->Write(data, frameSize, flags);
    if (!m_encoder->Encode(m_input, data, m_quality, m_jpeg)) return AVIERR_MEMORY;
    // Every Motion-JPEG frame stands alone.
    return m_target->Write(m_jpeg.data(), static_cast<LONG>(m_jpeg.size()), flags | AVIIF_KEYFRAME);
  }

 private:
  RawStream* m_target;
  DWORD m_handler;
  int m_quality;
  std::unique_ptr<MjpegEncoder> m_encoder;
  BITMAPINFOHEADER m_input{};
  std::vector<BYTE> m_jpeg;
};

bool haveCompressor(DWORD handler) { return handler == comptypeMJPG || handler == comptypeDIB; }
}  // namespace

DWORD VideoForWindowsVersion() { return kVersion110; }

// Nothing to set up or take down: each file carries its own state.
void AVIFileInit() {}
void AVIFileExit() {}

HRESULT AVIFileOpen(PAVIFILE* file, LPCSTR fileName, UINT mode, GUID*) {
  if (!file) return AVIERR_BADPARAM;
  *file = nullptr;
  if (!fileName || !(mode & OF_WRITE)) return AVIERR_UNSUPPORTED;
  auto created = std::make_unique<IAVIFile>();
  if (!created->writer.Create(fileName)) return AVIERR_FILEOPEN;
  *file = created.release();
  return AVIERR_OK;
}

HRESULT AVIFileCreateStream(PAVIFILE file, PAVISTREAM* stream, AVISTREAMINFO* info) {
  if (!file || !stream || !info) return AVIERR_BADPARAM;
  *stream = nullptr;
  if (info->fccType != streamtypeVIDEO || file->hasStream) return AVIERR_UNSUPPORTED;
  *stream = new RawStream(file, *info);
  return AVIERR_OK;
}

ULONG AVIFileRelease(PAVIFILE file) {
  if (!file) return 0;
  ULONG left = --file->references;
  if (left == 0) {
    file->writer.Finish();
    delete file;
  }
  return left;
}

BOOL AVISaveOptions(HWND, UINT, int streams, PAVISTREAM*, LPAVICOMPRESSOPTIONS* options) {
  if (streams < 1 || !options) return FALSE;
  for (int i = 0; i < streams; ++i) {
    AVICOMPRESSOPTIONS* chosen = options[i];
    if (!chosen) return FALSE;
    if (chosen->fccHandler == 0) chosen->fccHandler = comptypeMJPG;
    if (!haveCompressor(chosen->fccHandler)) return FALSE;
    chosen->fccType = streamtypeVIDEO;
    if (chosen->dwQuality < 1 || chosen->dwQuality > 10000) chosen->dwQuality = kDefaultQuality;
  }
  return TRUE;
}

HRESULT AVISaveOptionsFree(int streams, LPAVICOMPRESSOPTIONS* options) {
  if (streams < 0 || (streams > 0 && !options)) return AVIERR_BADPARAM;
  // The dialog allocates no format or parameter blocks.
  for (int i = 0; i < streams; ++i) {
    if (!options[i]) continue;
    options[i]->lpFormat = nullptr;
    options[i]->cbFormat = 0;
    options[i]->lpParms = nullptr;
    options[i]->cbParms = 0;
  }
  return AVIERR_OK;
}

HRESULT AVIMakeCompressedStream(PAVISTREAM* compressed, PAVISTREAM source, AVICOMPRESSOPTIONS* options, GUID*) {
  if (!compressed) return AVIERR_BADPARAM;
  *compressed = nullptr;
  auto* raw = dynamic_cast<RawStream*>(source);
  if (!raw || !options) return AVIERR_BADPARAM;
  DWORD handler = options->fccHandler ? options->fccHandler : comptypeMJPG;
  if (!haveCompressor(handler)) return AVIERR_NOCOMPRESSOR;
  DWORD quality = options->dwQuality >= 1 && options->dwQuality <= 10000 ? options->dwQuality : kDefaultQuality;
  auto stream = std::make_unique<CompressedStream>(raw, handler, quality);
  if (!stream->IsReady()) return AVIERR_NOCOMPRESSOR;
  *compressed = stream.release();
  return AVIERR_OK;
}

HRESULT AVIStreamSetFormat(PAVISTREAM stream, LONG position, LPVOID format, LONG formatSize) {
  if (!stream || !format || formatSize < static_cast<LONG>(sizeof(BITMAPINFOHEADER))) return AVIERR_BADPARAM;
  if (position != 0) return AVIERR_UNSUPPORTED;
  BITMAPINFOHEADER header;
  std::memcpy(&header, format, sizeof header);
  if (header.biSize < sizeof header) return AVIERR_BADFORMAT;
  return stream->SetFormat(header);
}

HRESULT AVIStreamWrite(PAVISTREAM stream, LONG, LONG samples, LPVOID buffer, LONG bufferSize, DWORD flags,
                       LONG* samplesWritten, LONG* bytesWritten) {
  if (!stream || !buffer || samples != 1 || bufferSize <= 0) return AVIERR_BADPARAM;
  HRESULT result = stream->Write(static_cast<const BYTE*>(buffer), bufferSize, flags);
  if (samplesWritten) *samplesWritten = result == AVIERR_OK ? 1 : 0;
  if (bytesWritten) *bytesWritten = result == AVIERR_OK ? bufferSize : 0;
  return result;
}

ULONG AVIStreamRelease(PAVISTREAM stream) {
  if (!stream) return 0;
  ULONG left = --stream->references;
  if (left == 0) delete stream;
  return left;
}
