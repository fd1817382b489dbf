// Typing into the open console: the edit line with its cursor, the history and the completion
// of setting names. While the console is closed characters go to the key listeners.
#include <algorithm>
#include <cctype>

#include "core/CConsole.h"
#include "core/EngineSettings.h"
#include "platform/win32/KeyState.h"
#include "platform/win32/VirtualKeys.h"
#include "core/qorScene.h"

namespace {
constexpr int32_t kBackquote = '`';

std::string lowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}
}  // namespace

void CConsole::OnChar(int32_t character, int32_t repeatCount, qorScene* scene) {
  NewEditLine(false);
  if (!m_open) {
    DispatchChar(character, repeatCount, scene);
    return;
  }
  if (repeatCount < 1 || character == kBackquote) return;
  if (character >= 32 && character <= 125) {
    TypeCharacter(static_cast<char>(character), repeatCount);
  } else if (character == '\r') {
    std::string line = EditLine();
    // The typed text stays behind as the newest log line.
    NewEditLine(true);
    Execute(line.c_str(), false, scene);
  }
}

void CConsole::TypeCharacter(char character, int32_t repeatCount) {
  std::string& line = EditLine();
  if (m_cursor == -1) {
    line.append(static_cast<size_t>(repeatCount), character);
  } else {
    line.insert(static_cast<size_t>(m_cursor), static_cast<size_t>(repeatCount), character);
    MoveCursorRight();
  }
}

// Opening makes an edit line, and the lines never shrink: an open console always has one.
bool CConsole::IsEditable() const { return m_open && !m_lines.front().empty(); }

void CConsole::OnKeyDownEdit(int32_t virtualKey, qorScene* scene) {
  switch (virtualKey) {
    case VK_BACK:
      if (IsEditable()) Backspace();
      break;
    case VK_TAB:
      if (IsEditable()) CompleteSettingName(scene);
      break;
    case VK_ESCAPE:
      if (m_open) {
        EditLine().clear();
        m_cursor = -1;
        m_historyIndex = -1;
      }
      break;
    case VK_LEFT:
      if (!IsEditable()) break;
      if (m_cursor == -1) {
        m_cursor = static_cast<int>(EditLine().size()) - 1;
      } else if (m_cursor > 0) {
        --m_cursor;
      }
      break;
    case VK_RIGHT:
      if (IsEditable() && m_cursor != -1) MoveCursorRight();
      break;
    case VK_UP:
      BrowseHistory(1);
      break;
    case VK_DOWN:
      BrowseHistory(-1);
      break;
    case VK_DELETE:
      // Closed, the key also types a character for the listeners, as the Delete character.
      if (!m_open) DispatchChar(VK_DELETE, 1, scene);
      if (IsEditable()) Delete();
      break;
    case VK_OEM_3:
      ToggleByBackquote(scene);
      break;
  }
}

void CConsole::MoveCursorRight() {
  ++m_cursor;
  if (m_cursor >= static_cast<int>(EditLine().size())) m_cursor = -1;
}

void CConsole::Backspace() {
  std::string& line = EditLine();
  if (m_cursor == -1) {
    line.pop_back();
  } else if (m_cursor > 0) {
    line.erase(static_cast<size_t>(m_cursor) - 1, 1);
    --m_cursor;
  }
  if (line.empty()) m_cursor = -1;
}

void CConsole::Delete() {
  if (m_cursor == -1) return;
  std::string& line = EditLine();
  line.erase(static_cast<size_t>(m_cursor), 1);
  if (m_cursor >= static_cast<int>(line.size())) m_cursor = -1;
}

void CConsole::BrowseHistory(int step) {
  if (!m_open || m_history.empty()) return;
  m_cursor = -1;
  int index = m_historyIndex + step;
  int count = static_cast<int>(m_history.size());
  if (index >= count) {
    m_historyIndex = count - 1;
  } else if (index < 0) {
    m_historyIndex = 0;
  } else {
    m_historyIndex = index;
    EditLine() = m_history[static_cast<size_t>(index)];
  }
}

void CConsole::CompleteSettingName(qorScene* scene) {
  if (!scene) return;
  std::string typed = lowerCase(EditLine());
  std::vector<std::string> matches;
  for (const std::string& name : scene->GetSettingNames()) {
    if (lowerCase(name).compare(0, typed.size(), typed) == 0) matches.push_back(name);
  }
  if (matches.size() == 1) {
    EditLine() = matches.front();
  } else if (matches.size() > 1) {
    LogMessage(this, "Matches:");
    for (const std::string& name : matches) LogMessage(this, "  %s", name.c_str());
  }
}

void CConsole::ToggleByBackquote(qorScene* scene) {
  if (!scene || !ReadSetting(*scene, setting::kShowConsole)) return;
  if (m_open) {
    Show(false);
  } else if (GetKeyState(VK_CONTROL) & 0x8000) {  // as the key went down, not as it is now
    Show(true);
  }
}
