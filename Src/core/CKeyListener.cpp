/*
 * Keeps the listener's half of a two-way registry with consoles; the key handlers do nothing
 * unless overridden.
 */
#include "core/CKeyListener.h"

#include "core/CConsole.h"

CKeyListener::~CKeyListener() {
  // Set before the walk, so that a DetachConsole call during it goes to the pending set instead of
  // erasing from m_consoles under the loop.
  m_iterating = true;
  for (CConsole* console : m_consoles) console->RemoveKeyListener(this);
  ApplyPendingConsoles();
}

void CKeyListener::OnKeyUp(int32_t, int32_t, int32_t, bool) {}

void CKeyListener::OnKeyDown(int32_t, int32_t, int32_t, bool) {}

void CKeyListener::OnChar(int32_t, int32_t) {}

void CKeyListener::AttachConsole(CConsole* console) {
  if (m_iterating) {
    m_pendingAdds.insert(console);
  } else {
    m_consoles.insert(console);
  }
}

void CKeyListener::DetachConsole(CConsole* console) {
  if (m_iterating) {
    m_pendingRemoves.insert(console);
  } else {
    m_consoles.erase(console);
  }
}

void CKeyListener::ApplyPendingConsoles() {
  m_iterating = false;
  for (CConsole* console : m_pendingAdds) m_consoles.insert(console);
  // Removals come last, so a console in both sets ends up detached.
  for (CConsole* console : m_pendingRemoves) m_consoles.erase(console);
  m_pendingAdds.clear();
  m_pendingRemoves.clear();
}
