#pragma once
// Motion-JPEG frames: each frame one baseline JPEG image, through libturbojpeg.
#include <vector>

#include "platform/vfw/BitmapInfoHeader.h"

class MjpegEncoder {
 public:
  MjpegEncoder();
  ~MjpegEncoder();
  MjpegEncoder(const MjpegEncoder&) = delete;
  MjpegEncoder& operator=(const MjpegEncoder&) = delete;

  bool IsReady() const { return m_handle != nullptr; }
  // frame: a 24-bit blue-green-red bitmap in the format's layout, rows padded to 4 bytes.
  // quality 1 .. 100.
  bool Encode(const BITMAPINFOHEADER& format, const BYTE* frame, int quality, std::vector<BYTE>& jpeg);

 private:
  void* m_handle;
};
