#pragma once
// Writes one RIFF AVI file with a single video stream: the headers, the frames as chunks of the
// "movi" list as they come, and the index at the end. Headers are written before the first
// frame and again with the final counts when the file is finished.
#include <cstdio>
#include <vector>

#include "platform/vfw/Vfw.h"

class AviFileWriter {
 public:
  AviFileWriter() = default;
  ~AviFileWriter();
  AviFileWriter(const AviFileWriter&) = delete;
  AviFileWriter& operator=(const AviFileWriter&) = delete;

  // Creates the file, replacing one of the same name.
  bool Create(const char* fileName);
  void SetStreamInfo(const AVISTREAMINFO& info) { m_info = info; }
  void SetFormat(const BITMAPINFOHEADER& format) { m_format = format; }
  bool HasFrames() const { return !m_index.empty(); }
  HRESULT WriteFrame(const void* data, DWORD size, DWORD flags);
  // Index and final headers; the file is closed.
  HRESULT Finish();

 private:
  struct IndexEntry {
    DWORD chunkId;
    DWORD flags;
    DWORD offset;  // from the "movi" list type
    DWORD size;
  };

  std::vector<BYTE> Headers() const;
  bool Put(const std::vector<BYTE>& bytes);
  DWORD ChunkId() const;

  FILE* m_file = nullptr;
  AVISTREAMINFO m_info{};
  BITMAPINFOHEADER m_format{};
  bool m_headersWritten = false;
  std::vector<IndexEntry> m_index;
  DWORD m_moviSize = 4;  // the list type, then the chunks
  DWORD m_largestFrame = 0;
};
