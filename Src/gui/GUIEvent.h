#pragma once
// What a control reports to the window that holds it: queued on the root window and handed to
// its OnEvent at its next update.
#include <cstdint>

class CGUIObject;

enum GUIEventCode : int32_t {
  kGUIEventHover = 0,
  kGUIEventClick = 1,
  kGUIEventRightClick = 2,
};

struct GUIEvent {
  CGUIObject* source;  // compare by identity only: it may be gone by the time the event is read
  int32_t code;
  intptr_t id;  // the source's id; builders keep pointers in it
};
