// The console's key-listener registry and the delivery of keys to the listeners. Handlers may
// register, unregister or destroy listeners: such changes wait until the event is delivered.
#include "core/CConsole.h"
#include "core/CKeyListener.h"
#include "core/CScriptHost.h"
#include "core/qorScene.h"

namespace {
struct KeyMessage {
  int32_t repeatCount;
  int32_t scanCode;
  bool extended;
};

KeyMessage decodeKeyMessage(LPARAM lParam) {
  auto bits = static_cast<uint32_t>(lParam);
  return {static_cast<int32_t>(bits & 0xFFFF), static_cast<int32_t>((bits >> 16) & 0xFF), ((bits >> 24) & 1) != 0};
}

// Scripts get the key after the listeners; a missing function or a script error is ignored.
void raiseKeyEvent(qorScene* scene, const char* event, int32_t code) {
  if (scene) scene->GetScriptHost()->CallEvent(event, {code});
}
}  // namespace

void CConsole::AddKeyListener(CKeyListener* listener) {
  if (!listener) return;
  // Recorded on the listener at once, so that destroying it before the dispatch ends still
  // withdraws the pending registration.
  listener->AttachConsole(this);
  if (m_dispatching) {
    m_pendingAdds.insert(listener);
  } else {
    m_listeners.insert(listener);
  }
}

void CConsole::RemoveKeyListener(CKeyListener* listener) {
  if (!listener) return;
  if (m_dispatching) {
    // A listener that is leaving its consoles is being destroyed.
    if (listener->IsIterating()) m_destroyed.insert(listener);
    m_pendingRemoves.insert(listener);
    return;
  }
  m_listeners.erase(listener);
  listener->DetachConsole(this);
}

void CConsole::ApplyPendingListeners() {
  m_dispatching = false;
  for (CKeyListener* listener : m_destroyed) m_pendingAdds.erase(listener);
  for (CKeyListener* listener : m_pendingAdds) AddKeyListener(listener);
  for (CKeyListener* listener : m_pendingRemoves) {
    if (m_destroyed.count(listener)) {
      m_listeners.erase(listener);
    } else {
      RemoveKeyListener(listener);
    }
  }
  m_pendingAdds.clear();
  m_pendingRemoves.clear();
  m_destroyed.clear();
}

template <typename Call>
void CConsole::Dispatch(Call call) {
  m_dispatching = true;
  // The set itself does not change while dispatching: every change is pending.
  for (CKeyListener* listener : m_listeners) {
    if (!m_destroyed.count(listener)) call(listener);
  }
}

void CConsole::OnKeyUp(int32_t virtualKey, LPARAM lParam, qorScene* scene) {
  DispatchKey(false, virtualKey, lParam, scene);
}

void CConsole::OnKeyDown(int32_t virtualKey, LPARAM lParam, qorScene* scene) {
  DispatchKey(true, virtualKey, lParam, scene);
}

void CConsole::DispatchKey(bool down, int32_t virtualKey, LPARAM lParam, qorScene* scene) {
  if (m_open) return;
  KeyMessage key = decodeKeyMessage(lParam);
  auto handler = down ? &CKeyListener::OnKeyDown : &CKeyListener::OnKeyUp;
  Dispatch([&](CKeyListener* listener) {
    (listener->*handler)(virtualKey, key.repeatCount, key.scanCode, key.extended);
  });
  raiseKeyEvent(scene, down ? "OnKeyDn" : "OnKeyUp", virtualKey);
  if (down && scene) scene->OnCommand(scene, kCommandKey, &virtualKey);
  ApplyPendingListeners();
}

void CConsole::DispatchChar(int32_t character, int32_t repeatCount, qorScene* scene) {
  Dispatch([&](CKeyListener* listener) { listener->OnChar(character, repeatCount); });
  raiseKeyEvent(scene, "OnChar", character);
  ApplyPendingListeners();
}
