// Camera and projection, screen size and pick rays, text layout and video modes.

#include "core/qorScene.h"
#include "core/ScreenRay.h"
#include "script/CScriptSystem.h"
#include "script/EngineCall.h"
#include "script/EngineFunctions.h"
#include "script/VideoModeList.h"
#include "script/WordWrap.h"

namespace {

// Lets scripts steer the camera, fog, background and gamma, and ask about the screen, wrapped text
// and video modes. A handler reads its arguments by position, counted from 1, from the EngineCall,
// passes them to the scene singleton and pushes its results back in order. Without a scene a
// handler returns with nothing pushed. The table at the end ties script names to handlers and to
// the defaults for omitted arguments, and kFamily takes that table.
void pushPoint(EngineCall& call, float x, float y, float z) {
  call.PushNumber(x);
  call.PushNumber(y);
  call.PushNumber(z);
}

// --- Camera and projection.

void LookAt(EngineCall& call) {
  if (qorScene* scene = qorScene::GetInstance())
    scene->LookAt(call.Vector(1), call.Vector(4), static_cast<float>(call.Number(7)));
}

void SetFOVAndClipPlanes(EngineCall& call) {
  if (qorScene* scene = qorScene::GetInstance())
    scene->SetFOVAndClipPlanes(static_cast<float>(call.Number(1)), static_cast<float>(call.Number(2)),
                               static_cast<float>(call.Number(3)));
}

void SetFog(EngineCall& call) {
  qorScene* scene = qorScene::GetInstance();
  if (!scene) return;
  FogParams& fog = scene->GetFog();
  fog.on = call.Flag(1);
  fog.start = static_cast<float>(call.Number(2));
  fog.end = static_cast<float>(call.Number(3));
  fog.density = static_cast<float>(call.Number(4));
  // Scripts give colour on a 0 to 255 scale while the fog holds fractions: 51 becomes 0.2.
  fog.red = static_cast<float>(call.Number(5) / 255.0);
  fog.green = static_cast<float>(call.Number(6) / 255.0);
  fog.blue = static_cast<float>(call.Number(7) / 255.0);
}

void SetBGColor(EngineCall& call) {
  // The switch is the script's last argument but the scene's first; any nonzero integer turns it
  // on.
  if (qorScene* scene = qorScene::GetInstance()) scene->SetBGColor(call.Int(4) != 0, call.Colour(1, 0));
}

void SetGamma(EngineCall& call) {
  if (qorScene* scene = qorScene::GetInstance()) scene->SetGamma(static_cast<float>(call.Number(1)));
}

void ScrPos(EngineCall& call) {
  if (qorScene* scene = qorScene::GetInstance()) {
    const Vec3& camera = scene->GetCameraPosition();
    pushPoint(call, camera.x, camera.y, camera.z);
  }
}

// --- Screen.

void ScrSize(EngineCall& call) {
  if (qorScene* scene = qorScene::GetInstance()) {
    call.PushNumber(scene->GetViewport().Width);
    call.PushNumber(scene->GetViewport().Height);
  }
}

// The pick ray through a pixel: its points on the near and the far plane. Before the device
// there is no viewport to unproject from.
void ScrVector(EngineCall& call) {
  qorScene* scene = qorScene::GetInstance();
  if (!scene) return;
  const D3DVIEWPORT8& viewport = scene->GetViewport();
  // The defaults depend on the viewport at the time of the call, so they are worked out here and
  // not in the table. The division is whole: a width of 801 gives 400.
  auto sx = static_cast<float>(call.NumberOr(1, viewport.Width / 2));
  auto sy = static_cast<float>(call.NumberOr(2, viewport.Height / 2));
  Vec3 nearPoint, farPoint;
  if (!ScreenPickRay(*scene, sx, sy, nearPoint, farPoint)) return;
  pushPoint(call, nearPoint.x, nearPoint.y, nearPoint.z);
  pushPoint(call, farPoint.x, farPoint.y, farPoint.z);
}

// --- Text layout and video modes.

void GetLine(EngineCall& call) {
  if (!qorScene::GetInstance()) return;
  // The length goes along with the pointer, so a zero byte inside the text does not cut it short.
  WrappedLine line = WrapText(std::string(call.Text(1), call.TextLength(1)), call.Int(2), call.Int(3), call.Int(4));
  call.PushText(line.text);
  call.PushNumber(line.count);
}

std::vector<D3DDISPLAYMODE> adapterModes(IDirect3D8* d3d) {
  std::vector<D3DDISPLAYMODE> modes;
  UINT count = d3d->GetAdapterModeCount(D3DADAPTER_DEFAULT);
  for (UINT i = 0; i < count; ++i) {
    D3DDISPLAYMODE mode;
    // A mode that fails to enumerate is skipped, so the list can be shorter than the adapter's
    // count.
    if (SUCCEEDED(d3d->EnumAdapterModes(D3DADAPTER_DEFAULT, i, &mode))) modes.push_back(mode);
  }
  return modes;
}

// The callback runs protected: its errors stay inside it.
void EnumVideoModes(EngineCall& call) {
  qorScene* scene = qorScene::GetInstance();
  IDirect3DDevice8* device = scene ? scene->GetDevice() : nullptr;
  IDirect3D8* d3d = nullptr;
  // GetDirect3D adds a reference to the interface it returns, so every path after this test must
  // reach the Release below.
  if (!device || FAILED(device->GetDirect3D(&d3d))) return;
  std::vector<VideoMode> modes = SupportedVideoModes(adapterModes(d3d));
  const char* callback = call.Text(1);
  auto count = static_cast<int32_t>(modes.size());
  // An empty callback name makes no calls. With three modes the callback gets indices 0, 1 and 2,
  // each with the count 3.
  for (int32_t i = 0; callback[0] && i < count; ++i) {
    scene->GetScriptSystem()->CallEvent(callback, {i, count, static_cast<int32_t>(modes[i].width),
                                                   static_cast<int32_t>(modes[i].height)});
  }
  d3d->Release();
}

// The order of the specs must match the positions the handlers read: SetFOVAndClipPlanes without
// arguments gets 60, 5 and 20000.
constexpr EngineFunction kFunctions[] = {
    {"LookAt", LookAt, {Opt(0), Opt(0), Opt(0), Opt(0), Opt(0), Opt(0), Opt(0)}},
    {"SetFOVAndClipPlanes", SetFOVAndClipPlanes, {Opt(60), Opt(5), Opt(20000)}},
    {"SetFog", SetFog, {Opt(1), Opt(5), Opt(20000), Opt(1), Opt(255), Opt(255), Opt(255)}},
    {"SetBGColor", SetBGColor, {Opt(0), Opt(0), Opt(0), Opt(0)}},
    {"SetGamma", SetGamma, {Opt(0)}},
    {"ScrSize", ScrSize, {}},
    // The point defaults to the viewport's centre.
    {"ScrVector", ScrVector, {kLate, kLate}},
    {"ScrPos", ScrPos, {}},
    {"GetLine", GetLine, {OptText(""), Opt(0), Opt(1), Opt(1)}},
    {"EnumVideoModes", EnumVideoModes, {OptText("")}},
};

const EngineFunctionFamily kFamily(kFunctions);

}  // namespace
