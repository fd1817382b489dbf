#include "core/CAviWriter.h"

#include <cctype>
#include <cstdio>

#include "core/EngineSettings.h"
#include "core/qorScene.h"

namespace {
constexpr DWORD kMinimumVersion = 0x010A0000u;

const char* fileOpenError(HRESULT code) {
  switch (code) {
    case REGDB_E_CLASSNOTREG:
      return "According to the registry, the type of file specified in AVIFileOpen does not have a handler to "
             "process it";
    case AVIERR_BADFORMAT:
      return "The file couldn't be read, indicating a corrupt file or an unrecognized format.";
    case AVIERR_MEMORY:
      return "The file could not be opened because of insufficient memory.";
    case AVIERR_FILEREAD:
      return "A disk error occurred while reading the file.";
    case AVIERR_FILEOPEN:
      return "A disk error occurred while opening the file.";
    default:
      return "";
  }
}

const char* compressedStreamError(HRESULT code) {
  switch (code) {
    case AVIERR_UNSUPPORTED:
      return "Compression is not supported for this type of data. This error might be returned if you try to "
             "compress data that is not audio or video.";
    case AVIERR_MEMORY:
      return " There is not enough memory to complete the operation.";
    case AVIERR_NOCOMPRESSOR:
      return " A suitable compressor cannot be found.";
    default:
      return "";
  }
}

// The compressor the dialog offers first: the setting VideoCodec, a four-character code such
// as "MJPG" (the default) or "DIB" for full frames.
DWORD chosenCompressor() {
  qorScene* scene = qorScene::GetInstance();
  std::string code = scene ? ReadSetting(*scene, setting::kVideoCodec) : std::string();
  if (code.empty()) return 0;
  code.resize(4, ' ');
  for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return mmioFOURCC(code[0], code[1], code[2], code[3]);
}
}  // namespace

CAviWriter::CAviWriter(const std::string& fileName, const BITMAPINFOHEADER& header, int32_t frameRate)
    : m_fileName(fileName.find("avi") == std::string::npos ? fileName + ".avi" : fileName),
      m_frameRate(frameRate),
      m_header(header) {}

CAviWriter::~CAviWriter() {
  if (m_compressed || m_stream || m_aviFile) Close();
}

HRESULT CAviWriter::Open() {
  m_lastError = "Ok";
  if (VideoForWindowsVersion() < kMinimumVersion) {
    m_lastError = "Version of Video for Windows too old. Come on, join the 21th century!";
    return 1;
  }
  AVIFileInit();
  if (HRESULT result = OpenFile()) return result;
  if (HRESULT result = CreateVideoStream()) return result;
  AVICOMPRESSOPTIONS options{};
  options.fccHandler = chosenCompressor();
  AVICOMPRESSOPTIONS* chosen[1] = {&options};
  if (!AVISaveOptions(nullptr, 0, 1, &m_stream, chosen)) {
    AVISaveOptionsFree(1, chosen);
    return 1;
  }
  if (HRESULT result = AVIMakeCompressedStream(&m_compressed, m_stream, &options, nullptr)) {
    m_lastError = std::string("AVI Compressed Stream creation failed.") + compressedStreamError(result);
    return result;
  }
  if (HRESULT result = AVISaveOptionsFree(1, chosen)) {
    m_lastError = "Error releasing memory";
    return result;
  }
  LONG formatSize = static_cast<LONG>(m_header.biSize + m_header.biClrUsed * 4);
  if (HRESULT result = AVIStreamSetFormat(m_compressed, 0, &m_header, formatSize)) {
    m_lastError = "AVI Compressed Stream format setting failed.";
    return result;
  }
  m_frameCounter = 0;
  return 0;
}

HRESULT CAviWriter::OpenFile() {
  HRESULT result = AVIFileOpen(&m_aviFile, m_fileName.c_str(), OF_WRITE | OF_CREATE, nullptr);
  if (result != AVIERR_OK) {
    char text[512];
    std::snprintf(text, sizeof text, "AVI Engine failed to initialize. Check filename %s.", m_fileName.c_str());
    m_lastError = std::string(text) + fileOpenError(result);
  }
  return result;
}

HRESULT CAviWriter::CreateVideoStream() {
  AVISTREAMINFO info{};
  info.fccType = streamtypeVIDEO;
  info.dwScale = 1;
  info.dwRate = static_cast<DWORD>(m_frameRate);
  info.dwSuggestedBufferSize = m_header.biSizeImage;
  info.rcFrame = RECT{0, 0, m_header.biWidth, m_header.biHeight};
  HRESULT result = AVIFileCreateStream(m_aviFile, &m_stream, &info);
  if (result != AVIERR_OK) {
    m_lastError = "AVI Stream creation failed. Check Bitmap info.";
    if (result == AVIERR_READONLY) m_lastError += " Read only file.";
  }
  return result;
}

HRESULT CAviWriter::WriteFrame(const void* frame) {
  // Nothing to write into after a failed or cancelled open.
  if (!m_compressed) return S_FALSE;
  HRESULT result = AVIStreamWrite(m_compressed, m_frameCounter, 1, const_cast<void*>(frame),
                                  static_cast<LONG>(m_header.biSizeImage), AVIIF_KEYFRAME, nullptr, nullptr);
  ++m_frameCounter;
  return result;
}

void CAviWriter::Close() {
  if (m_compressed) AVIStreamRelease(m_compressed);
  m_compressed = nullptr;
  if (m_stream) AVIStreamRelease(m_stream);
  m_stream = nullptr;
  if (m_aviFile) AVIFileRelease(m_aviFile);
  m_aviFile = nullptr;
  AVIFileExit();
}
