// The scene's AVI recorder: numbered files, and the grab of each rendered frame.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/CAviWriter.h"
#include "core/CConsole.h"
#include "core/EngineSettings.h"
#include "core/FrameRate.h"
#include "platform/d3d8/DeviceHelpers.h"
#include "platform/d3d8/d3d8.h"
#include "core/qorScene.h"

namespace {
constexpr LONG kPixelsPerMetre = 1024;
// The grab goes through one image surface as large as the largest frame the settings take.
constexpr int32_t kCaptureSide = setting::kVideoWidth.highest;
static_assert(setting::kVideoHeight.highest == kCaptureSide);

int64_t rowBytes(int32_t width) { return ((static_cast<int64_t>(width) * 24 + 31) / 32) * 4; }

BITMAPINFOHEADER frameHeader(int32_t width, int32_t height) {
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  header.biSizeImage = static_cast<DWORD>(height * rowBytes(width));
  header.biXPelsPerMeter = kPixelsPerMetre;
  header.biYPelsPerMeter = kPixelsPerMetre;
  return header;
}

// Brightness moves every colour byte and contrast scales it, in steps of 1/256.
struct Grade {
  int offset;
  int factor;
  BYTE operator()(BYTE value) const { return static_cast<BYTE>(std::clamp(((value + offset) * factor) >> 8, 0, 255)); }
};

// The surface's blue-green-red bytes into the bottom-up layout of the AVI frame; what lies
// outside the surface stays black.
void convertFrame(const D3DLOCKED_RECT& locked, int32_t width, int32_t height, const Grade& grade,
                  std::vector<BYTE>& frame) {
  const BYTE* bits = static_cast<const BYTE*>(locked.pBits);
  int64_t stride = rowBytes(width);
  for (int32_t y = 0; y < height; ++y) {
    int32_t sourceRow = height - 1 - y;
    if (sourceRow >= kCaptureSide) continue;
    const BYTE* source = bits + static_cast<ptrdiff_t>(sourceRow) * locked.Pitch;
    BYTE* out = frame.data() + y * stride;
    for (int32_t x = 0; x < std::min(width, kCaptureSide); ++x) {
      for (int c = 0; c < 3; ++c) out[x * 3 + c] = grade(source[x * 4 + c]);
    }
  }
}
}  // namespace

bool qorScene::ToggleAviRecording(bool on) {
  if (on == m_recording) return true;
  if (!on) {
    m_aviWriter->Close();
    m_aviWriter.reset();
    LogMessage(m_console, "AVI recording stopped");
  } else {
    BITMAPINFOHEADER header =
        frameHeader(ReadSetting(*this, setting::kVideoWidth), ReadSetting(*this, setting::kVideoHeight));
    char name[32];
    std::snprintf(name, sizeof name, "video%02d.avi", ++m_aviFileCounter);
    m_aviWriter = std::make_unique<CAviWriter>(name, header, kFramesPerSecond);
    m_aviWriter->Open();
    LogMessage(m_console, "Recording AVI: %s", name);
  }
  m_recording = on;
  return true;
}

void qorScene::GrabAviFrame(IDirect3DDevice8* device) {
  // A writer whose open failed drops every frame: no need to grab them.
  if (!m_recording || !m_aviWriter || !m_aviWriter->IsOpen() || !device) return;
  // The frame keeps the size recording started with, whatever the settings say now.
  const BITMAPINFOHEADER& header = m_aviWriter->GetHeader();
  int32_t width = header.biWidth;
  int32_t height = header.biHeight;
  IDirect3DSurface8* back = nullptr;
  if (FAILED(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back))) return;
  if (!m_aviSurface) device->CreateImageSurface(kCaptureSide, kCaptureSide, D3DFMT_A8R8G8B8, &m_aviSurface);
  RECT rect = {0, 0, std::min(width, kCaptureSide), std::min(height, kCaptureSide)};
  POINT origin = {0, 0};
  if (!m_aviSurface || FAILED(device->CopyRects(back, &rect, 1, m_aviSurface, &origin))) {
    LogMessage(m_console, "Can't copy rect");
  }
  D3DLOCKED_RECT locked;
  if (m_aviSurface && SUCCEEDED(m_aviSurface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
    std::vector<BYTE> frame(header.biSizeImage, 0);
    Grade grade{static_cast<int>((ReadSetting(*this, setting::kVideoBrightness) - 1.0f) * 255.0f),
                static_cast<int>(ReadSetting(*this, setting::kVideoContrast) * 255.0f)};
    convertFrame(locked, width, height, grade, frame);
    m_aviSurface->UnlockRect();
    m_aviWriter->WriteFrame(frame.data());
  }
  back->Release();
}

void qorScene::ReleaseAviSurface() {
  ReleaseInterface(m_aviSurface);
}
