// The engine functions of the GUI: windows by name, the screen items that scripts queue and a
// frame of the GUI alone.
#include "core/CConsole.h"
#include "core/ScreenOverlayItem.h"
#include "core/qorScene.h"
#include "gui/CGUIManager.h"
#include "gui/CGUIObject.h"
#include "platform/win32/MessageQueue.h"
#include "script/CommandWords.h"
#include "script/EngineCall.h"
#include "script/EngineFunctions.h"

namespace {

// --- Windows: "show", "hide", or whether one is "visible"; the name may find a control inside
// a window.

enum WindowWord { kWindowShow, kWindowHide, kWindowVisible };

constexpr CommandWord kWindowWords[] = {{"show", kWindowShow}, {"hide", kWindowHide}, {"visible", kWindowVisible}};

bool runWindowWord(qorScene* scene, CGUIObject* control, const char* command) {
  switch (FindCommandWord(command, kWindowWords)) {
    case kWindowShow:
      control->Show(scene);
      return true;
    case kWindowHide:
      control->Hide(scene);
      return true;
    case kWindowVisible:
      return control->visible;
    default:
      return false;
  }
}

void Window(EngineCall& call) {
  qorScene* scene = qorScene::GetInstance();
  CGUIObject* control = scene ? scene->GetGUIManager()->FindWindow(call.Text(1)) : nullptr;
  call.PushFlag(control && runWindowWord(scene, control, call.Text(2)));
}

// --- Screen items.

// The clip rectangle of the screen items scripts queue: x, y, width, height, empty until the
// first ScrClip.
int32_t g_scriptClip[4] = {0, 0, 0, 0};

void ScrClip(EngineCall& call) {
  qorScene* scene = qorScene::GetInstance();
  if (!scene) return;
  const D3DVIEWPORT8& viewport = scene->GetViewport();
  g_scriptClip[0] = call.Int(1);
  g_scriptClip[1] = call.Int(2);
  g_scriptClip[2] = TruncateToInt32(call.NumberOr(3, viewport.Width));
  g_scriptClip[3] = TruncateToInt32(call.NumberOr(4, viewport.Height));
}

// One frame's rectangle, picture ("name") or text ("#text"), clipped to the script clip
// rectangle. Arguments 11 and 12 mean nothing.
void ScrRect(EngineCall& call) {
  qorScene* scene = qorScene::GetInstance();
  if (!scene) return;
  const D3DVIEWPORT8& viewport = scene->GetViewport();
  uint32_t alpha = static_cast<uint32_t>(call.Int(10)) & 255;
  ScreenOverlayItem item(std::string(call.Text(1), call.TextLength(1)), call.Int(2), call.Int(3),
                         TruncateToInt32(call.NumberOr(4, viewport.Width)),
                         TruncateToInt32(call.NumberOr(5, viewport.Height)), call.Colour(7, alpha),
                         static_cast<float>(call.Number(13)), static_cast<float>(call.Number(14)), call.Int(6),
                         static_cast<float>(call.Number(15)));
  item.clipX = g_scriptClip[0];
  item.clipY = g_scriptClip[1];
  item.clipWidth = g_scriptClip[2];
  item.clipHeight = g_scriptClip[3];
  scene->GetGUIManager()->QueueOverlayItem(item);
}

// --- A frame of the GUI alone.

// Takes one waiting key press, for scripts that hold the frame while they work.
void pumpOneKey(qorScene* scene) {
  MSG message;
  if (!PeekMessage(&message, scene->GetWindowHandle(), WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE)) return;
  auto key = static_cast<int32_t>(message.wParam);
  scene->GetConsole()->OnKeyDownEdit(key, scene);
  scene->GetConsole()->OnKeyDown(key, message.lParam, scene);
}

// Shown at once. Inside the frame's own scene (a script event raised while rendering) the
// device refuses a second BeginScene, and nothing is drawn.
void ShowGUI(EngineCall& call) {
  qorScene* scene = qorScene::GetInstance();
  IDirect3DDevice8* device = scene ? scene->GetDevice() : nullptr;
  if (!device) return;
  if (SUCCEEDED(device->BeginScene())) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    scene->GetGUIManager()->Render(device, scene);
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
  }
  if (call.Flag(1)) pumpOneKey(scene);
}

constexpr EngineFunction kFunctions[] = {
    {"Window", Window, {kText, kText}},
    // Width and height default to the viewport's.
    {"ScrClip", ScrClip, {Opt(0), Opt(0), kLate, kLate}},
    {"ScrRect",
     ScrRect,
     {OptText(""), Opt(0), Opt(0), kLate, kLate, Opt(1), Opt(255), Opt(255), Opt(255), Opt(255), Opt(0), Opt(0),
      Opt(1), Opt(1), Opt(0)}},
    {"ShowGUI", ShowGUI, {Opt(0)}},
};

const EngineFunctionFamily kFamily(kFunctions);

}  // namespace
