#pragma once
// A receiver of the window's keys while the console is closed. Listeners register with a
// console and leave every console they are registered with when destroyed; a console defers
// registry changes made from inside a key handler until the event has been delivered.
#include <cstdint>
#include <set>

class CConsole;

class CKeyListener {
 public:
  CKeyListener() = default;
  CKeyListener(const CKeyListener&) = delete;
  CKeyListener& operator=(const CKeyListener&) = delete;

  virtual ~CKeyListener();
  virtual void OnKeyUp(int32_t virtualKey, int32_t repeatCount, int32_t scanCode, bool extended);
  virtual void OnKeyDown(int32_t virtualKey, int32_t repeatCount, int32_t scanCode, bool extended);
  virtual void OnChar(int32_t character, int32_t repeatCount);

  // The console's side of the registry keeps these in step.
  void AttachConsole(CConsole* console);
  void DetachConsole(CConsole* console);
  void ApplyPendingConsoles();
  // True only while the listener leaves its consoles on destruction.
  bool IsIterating() const { return m_iterating; }

 private:
  bool m_iterating = false;
  std::set<CConsole*> m_consoles;
  std::set<CConsole*> m_pendingAdds;
  std::set<CConsole*> m_pendingRemoves;
};
