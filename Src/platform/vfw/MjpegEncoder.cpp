#include "platform/vfw/MjpegEncoder.h"

#include <turbojpeg.h>

#include <cstdlib>

MjpegEncoder::MjpegEncoder() : m_handle(tjInitCompress()) {}

MjpegEncoder::~MjpegEncoder() {
  if (m_handle) tjDestroy(m_handle);
}

bool MjpegEncoder::Encode(const BITMAPINFOHEADER& format, const BYTE* frame, int quality, std::vector<BYTE>& jpeg) {
  int width = format.biWidth;
  int height = std::abs(format.biHeight);
  int pitch = ((width * 24 + 31) / 32) * 4;
  // A positive height is a bottom-up bitmap; the image comes out top row first.
  int flags = format.biHeight > 0 ? TJFLAG_BOTTOMUP : 0;
  unsigned char* out = nullptr;
  unsigned long size = 0;
  if (tjCompress2(m_handle, frame, width, pitch, height, TJPF_BGR, &out, &size, TJSAMP_422, quality, flags) != 0) {
    tjFree(out);
    return false;
  }
  jpeg.assign(out, out + size);
  tjFree(out);
  return true;
}
