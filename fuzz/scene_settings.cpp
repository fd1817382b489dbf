// "Config.ini" as the engine starts from it: the scene reads the file, the window and device are
// made at the sizes it asks, the device objects it sizes (shadow slots, video capture) are made,
// and a frame is drawn and recorded.
#include <string>

#include "FuzzSupport.h"
#include "core/CApp.h"
#include "platform/win32/MessageQueue.h"
#include "platform/win32/Timers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool manualClock = (win32::UseManualClock(), true);
  (void)manualClock;
  fuzz::WriteScratchFile("Config.ini", data, size);
  {
    CApp app;
    if (app.OpenDisplay(nullptr)) {
      app.GetScene().ToggleAviRecording(true);
      app.Frame();
      app.GetScene().ToggleAviRecording(false);
    }
    app.DestroyWindow();
  }
  MSG message;
  while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
  }
  return 0;
}
