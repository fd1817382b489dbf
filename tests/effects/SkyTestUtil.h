#pragma once
// A scene whose sky dome is on from the first device creation, at a given clock time and time
// speed, with the camera at the origin; and the sky's reference values computed here from the
// daylight model alone.
#include <cmath>
#include <string>

#include "../core/SceneTestUtil.h"
#include "SkyPasses.h"
#include "core/DeviceMatrix.h"
#include "effects/CSkyModel.h"
#include "effects/tlSkyDome.h"
#include "platform/d3dx/D3DXMath.h"
#include "render/CTexture.h"

// Channel by channel within `tolerance`, printing both colours on failure.
inline ::testing::AssertionResult ColourNear(D3DCOLOR actual, D3DCOLOR expected, int tolerance) {
  for (int shift = 0; shift < 32; shift += 8) {
    int a = int((actual >> shift) & 255), e = int((expected >> shift) & 255);
    if (std::abs(a - e) > tolerance)
      return ::testing::AssertionFailure() << std::hex << "0x" << actual << " vs expected 0x" << expected;
  }
  return ::testing::AssertionSuccess();
}

// The sky's fixed place and date.
constexpr float kSkyLatitude = 30.0f, kSkyLongitude = 45.0f;
constexpr int kSkyTimeZone = 0, kSkyDay = 175;

// The model as the sky sets it up, built here.
inline CSkyModel ReferenceModel(float hours) {
  CSkyModel model;
  model.SetTurbidity(2.25f);
  model.Set(kSkyLatitude, kSkyLongitude, kSkyTimeZone, kSkyDay, hours);
  return model;
}

// The sun's angles at a clock time, from the model's equations written out again.
inline void ReferenceSun(float hours, float* azimuth, float* zenith) {
  const double pi = 3.14159265358979;
  double l = kSkyLatitude * pi / 180.0, J = kSkyDay;
  double solar = std::fmod(hours, 24.0) + 0.17 * std::sin(4 * pi * (J - 80) / 373) -
                 0.129 * std::sin(2 * pi * (J - 8) / 355) + (0.0 - kSkyLongitude) / 15.0;
  double declination = 0.4093 * std::sin(2 * pi * (J - 81) / 368), h = pi * solar / 12.0;
  *zenith = float(pi / 2 - std::asin(std::sin(l) * std::sin(declination) -
                                     std::cos(l) * std::cos(declination) * std::cos(h)));
  *azimuth = float(-std::atan2(-std::cos(declination) * std::sin(h),
                               -(std::cos(l) * std::sin(declination) + std::sin(l) * std::cos(declination) * std::cos(h))));
}

class SkyTest : public SceneTest {
 protected:
  // The sky is set to `hours` before its device objects exist, so those are made at that time.
  void MakeSky(float hours, float timeSpeed, UINT width = 64, UINT height = 64) {
    MakeScene();
    scene->SetSetting("TimeSpeed", std::to_string(timeSpeed));
    scene->EnableSkyDome(true);
    sky = scene->GetSkyDome();
    sky->SetTime(hours);
    ASSERT_TRUE(scene->LoadEmptyLevel("arena"));
    ASSERT_TRUE(scene->SwitchLevel("arena"));
    MakeDevice(width, height);
    device = scene->GetDevice();
    scene->SetFOVAndClipPlanes(90, 1, 20000);
    Look(Vec3(0, 0, 1));
  }
  void Look(const Vec3& direction) {
    Vec3 up = std::fabs(direction.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    D3DXVECTOR3 eye(0, 0, 0), at(direction.x, direction.y, direction.z), upward(up.x, up.y, up.z);
    D3DXMATRIX view;
    D3DXMatrixLookAtLH(&view, &eye, &at, &upward);
    scene->SetMatrix(qorScene::kMatrixView, FromD3DMatrix(view));
  }

  bool WaitForPasses(uint32_t passes) { return WaitForSkyPasses(*scene, passes); }

  // One frame of the sky alone, over a cleared target.
  std::vector<D3DCOLOR> RenderSky(D3DCOLOR clear = 0) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, clear, 1.0f, 0);
    device->BeginScene();
    sky->Render(device, scene.get());
    device->EndScene();
    return BackBuffer();
  }
  D3DCOLOR Centre(const std::vector<D3DCOLOR>& pixels, UINT width = 64, UINT height = 64) const {
    return pixels[size_t(height / 2) * width + width / 2];
  }

  // A texture of one colour entered in the scene under `name`.
  void RegisterSolidTexture(const std::string& name, D3DCOLOR colour) {
    D3DCOLOR texels[4] = {colour, colour, colour, colour};
    scene->RegisterTexture(new CTexture(name, 2, 2, 8, texels, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, 1));
  }

  // The dome's vertex colours as the last hand-over left them.
  std::vector<D3DCOLOR> DomeColours() {
    std::vector<D3DCOLOR> colours;
    IDirect3DVertexBuffer8* buffer = sky->GetDomeBuffer();
    BYTE* data = nullptr;
    if (!buffer || FAILED(buffer->Lock(0, 0, &data, 0))) return colours;
    for (UINT i = 0; i < sky->GetDomeVertexCount(); ++i) colours.push_back(*reinterpret_cast<D3DCOLOR*>(data + 16 * i + 12));
    buffer->Unlock();
    return colours;
  }

  tlSkyDome* sky = nullptr;
  IDirect3DDevice8* device = nullptr;
};
