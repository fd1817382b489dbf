/*
 * Follows the keys bound to one-character actions and answers questions about their state. Key
 * events enter through the listener callbacks, find their entry by key and stamp it with the tick
 * count, while ComboDown finds its entry by action. Nothing expires with time: a state lasts until
 * a later key event or ResetStates changes it.
 */
#include "core/CComboMap.h"

#include "platform/win32/Timers.h"
#include "platform/win32/VirtualKeys.h"

namespace {
// A second press sooner than this after the last change is a double press.
constexpr int32_t kDoublePressMilliseconds = 100;
}  // namespace

CComboMap::~CComboMap() = default;

void CComboMap::OnKeyUp(int32_t virtualKey, int32_t, int32_t, bool) { ReleaseKey(virtualKey); }

void CComboMap::OnKeyDown(int32_t virtualKey, int32_t, int32_t, bool) { PressKey(virtualKey); }

void CComboMap::AddCombo(int32_t key, char action, int32_t alternativeKey) {
  // The creation time stands in for a last change until the key is first used.
  m_entries.push_back({key, alternativeKey, action, kNone, false, GetTickCount()});
}

void CComboMap::SetCombo(int32_t key, char action, int32_t alternativeKey) {
  for (Entry& entry : m_entries) {
    if (entry.action != action) continue;
    entry.key = key;
    if (alternativeKey != kNoKey) entry.alternativeKey = alternativeKey;
  }
}

// The first entry with the action decides alone. 'U' is 0x55, so 0x155 asks whether it is pressed
// and 0x855 whether it is held; the held bit is tested first and overrides any state bits.
bool CComboMap::ComboDown(int32_t query) const {
  char action = static_cast<char>(query & 0xFF);
  for (const Entry& entry : m_entries) {
    if (entry.action != action) continue;
    if (query & kQueryHeld) return entry.held;
    // An exact match, not a mask test: 0x300 asks for state 3, which no entry has, and a query
    // without state bits is true while the state is none.
    return entry.state == static_cast<int8_t>((query >> 8) & 0xFF);
  }
  return false;
}

void CComboMap::ResetStates(int32_t mask) {
  for (Entry& entry : m_entries) {
    if (mask == kResetAll) {
      // The held flag stays, so a key that is still down keeps answering held queries.
      entry.state = kNone;
    } else if (mask == kResetHeld) {
      entry.held = false;
    } else if (entry.state & mask) {
      // A mask can join several states: 5 clears pressed and released but leaves a double press.
      entry.state = kNone;
    }
  }
}

CComboMap::Entry* CComboMap::FindByKey(int32_t virtualKey) {
  for (Entry& entry : m_entries) {
    if (entry.key == virtualKey || entry.alternativeKey == virtualKey) return &entry;
  }
  return nullptr;
}

void CComboMap::PressKey(int32_t virtualKey) {
  uint32_t now = GetTickCount();
  Entry* entry = FindByKey(virtualKey);
  if (!entry) return;
  // Auto-repeated key-downs while held keep the press.
  if (entry->state != kPressed) {
    // Unsigned subtraction survives the wrap of the tick counter: 5 minus 0xFFFFFFFB is 10.
    // Releases also set the time, so a release at 1050 and a press at 1120 are 70 ms apart and
    // make a double press.
    bool quick = static_cast<int32_t>(now - entry->time) < kDoublePressMilliseconds;
    entry->state = quick ? kDouble : kPressed;
  }
  entry->held = true;
  entry->time = now;
}

void CComboMap::ReleaseKey(int32_t virtualKey) {
  uint32_t now = GetTickCount();
  Entry* entry = FindByKey(virtualKey);
  if (!entry) return;
  // A double press outlasts its release, so that a query made after a quick second tap still finds
  // it.
  if (entry->state != kDouble) entry->state = kReleased;
  entry->time = now;
  entry->held = false;
}

void AddDefaultCombos(CComboMap& combos) {
  constexpr int32_t none = CComboMap::kNoKey;
  // Letter keys have the same virtual-key codes as their upper-case characters, so plain character
  // constants serve as keys.
  static constexpr struct {
    int32_t key;
    char action;
    int32_t alternativeKey;
  } kDefaults[] = {
      {'W', 'U', VK_UP},
      {'S', 'D', VK_DOWN},
      {'A', 'L', VK_LEFT},
      {'D', 'R', VK_RIGHT},
      {VK_SPACE, 'O', none},
      {VK_RETURN, 'A', none},
      {VK_ESCAPE, '~', none},
      {'C', 'K', none},
      {'V', 'G', none},
      {VK_PRIOR, '-', none},
      {VK_NEXT, '+', none},
      {'T', 'T', none},
      {'M', 'M', none},
      {'E', 'E', none},
      {'I', 'I', none},
      {'H', 'H', none},
      {'B', 'B', none},
      {VK_CONTROL, 'S', none},
  };
  // AddCombo appends without looking for duplicates, so calling this twice on one map doubles its
  // entries.
  for (const auto& binding : kDefaults) combos.AddCombo(binding.key, binding.action, binding.alternativeKey);
}
