#pragma once
// Writes the recorded frames into one AVI file: a video stream compressed with the compressor
// the user chose, one key frame per frame.
#include <cstdint>
#include <string>

#include "platform/vfw/Vfw.h"

class CAviWriter {
 public:
  // ".avi" is appended to a file name without "avi" in it.
  CAviWriter(const std::string& fileName, const BITMAPINFOHEADER& header, int32_t frameRate);
  ~CAviWriter();
  CAviWriter(const CAviWriter&) = delete;
  CAviWriter& operator=(const CAviWriter&) = delete;

  // 0 when the file is ready for frames; 1 when the AVI library is too old or the compressor
  // choice was cancelled; otherwise the library's error. GetLastError says why.
  HRESULT Open();
  // frame: one image in the header's layout. Dropped while no compressed stream exists.
  HRESULT WriteFrame(const void* frame);
  void Close();

  const std::string& GetFileName() const { return m_fileName; }
  const BITMAPINFOHEADER& GetHeader() const { return m_header; }
  const std::string& GetLastError() const { return m_lastError; }
  // A compressed stream takes frames.
  bool IsOpen() const { return m_compressed != nullptr; }
  int32_t GetFrameCounter() const { return m_frameCounter; }

 private:
  HRESULT OpenFile();
  HRESULT CreateVideoStream();

  std::string m_fileName;
  int32_t m_frameRate;
  BITMAPINFOHEADER m_header;
  std::string m_lastError;
  int32_t m_frameCounter = 0;
  PAVIFILE m_aviFile = nullptr;
  PAVISTREAM m_stream = nullptr;
  PAVISTREAM m_compressed = nullptr;
};
