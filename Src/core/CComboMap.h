#pragma once
// Named actions over raw keys. Each action is one character bound to a key and an optional
// second key; game code and scripts ask by action, so keys can be rebound without touching them.
#include <cstdint>
#include <vector>

#include "core/CKeyListener.h"

class CComboMap : public CKeyListener {
 public:
  enum State : uint8_t { kNone = 0, kPressed = 1, kDouble = 2, kReleased = 4 };
  // Query bits of ComboDown: the action in bits 0-7, a state in bits 8-15, or the held flag.
  static constexpr int32_t kQueryPressed = 0x100;
  static constexpr int32_t kQueryDouble = 0x200;
  static constexpr int32_t kQueryReleased = 0x400;
  static constexpr int32_t kQueryHeld = 0x800;
  // ResetStates: every state back to none, or only the held flags.
  static constexpr int32_t kResetAll = -1;
  static constexpr int32_t kResetHeld = 8;
  static constexpr int32_t kNoKey = -1;

  struct Entry {
    int32_t key;
    int32_t alternativeKey;
    char action;
    uint8_t state;
    bool held;
    uint32_t time;  // tick count of the last press or release
  };

  ~CComboMap() override;
  void OnKeyUp(int32_t virtualKey, int32_t repeatCount, int32_t scanCode, bool extended) override;
  void OnKeyDown(int32_t virtualKey, int32_t repeatCount, int32_t scanCode, bool extended) override;

  void AddCombo(int32_t key, char action, int32_t alternativeKey);
  // Rebinds every entry of the action; kNoKey keeps each entry's alternative key.
  void SetCombo(int32_t key, char action, int32_t alternativeKey);
  bool ComboDown(int32_t query) const;
  void ResetStates(int32_t mask);

  void PressKey(int32_t virtualKey);
  void ReleaseKey(int32_t virtualKey);

  const std::vector<Entry>& GetEntries() const { return m_entries; }

 private:
  // Only the first entry that uses a key follows it.
  Entry* FindByKey(int32_t virtualKey);

  std::vector<Entry> m_entries;
};

// The application's bindings: movement on W A S D and the arrows, and the game's action keys.
void AddDefaultCombos(CComboMap& combos);
