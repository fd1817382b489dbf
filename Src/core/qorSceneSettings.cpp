// The scene's settings store over Config.ini.
#include <cstring>
#include <string_view>
#include <vector>

#include "core/CConsole.h"
#include "core/qorScene.h"
#include "platform/crt/CrtString.h"
#include "platform/win32/IniFile.h"
#include "platform/win32/LastError.h"

namespace {
constexpr char kWrittenFile[] = "config.ini";
constexpr size_t kMaxPathLength = 4096;
constexpr DWORD kNameListSize = 16384;
constexpr DWORD kValueSize = 4096;

// The names of a NUL-separated list as the profile reads return it, `length` characters long.
std::vector<std::string> splitNameList(const std::vector<char>& list, DWORD length) {
  std::vector<std::string> names;
  for (DWORD at = 0; at < length && at < list.size();) {
    std::string name(&list[at], strnlen(&list[at], list.size() - at));
    at += static_cast<DWORD>(name.size()) + 1;
    if (!name.empty()) names.push_back(std::move(name));
  }
  return names;
}

// Calls take(section, key, value) for each value the store takes from the file, in the order it
// takes them: every section feeds the one flat map, so a key in a later section overrides an
// earlier one, and an empty value is skipped.
template <typename Take>
void forEachStoredValue(const char* fileName, Take take) {
  std::vector<char> sections(kNameListSize), keys(kNameListSize), value(kValueSize);
  DWORD sectionLength = GetPrivateProfileSectionNames(sections.data(), kNameListSize, fileName);
  for (const std::string& section : splitNameList(sections, sectionLength)) {
    DWORD keyLength = GetPrivateProfileString(section.c_str(), nullptr, "", keys.data(), kNameListSize, fileName);
    for (const std::string& key : splitNameList(keys, keyLength)) {
      GetPrivateProfileString(section.c_str(), key.c_str(), "", value.data(), kValueSize, fileName);
      if (value[0]) take(section, key, value.data());
    }
  }
}

// The sections a value of `name` is written to, so that the next start reads it: the section the
// store takes the key from, or `section` when none gives it. An empty value, which the store
// skips, is written wherever the key has a value, or an earlier one would come back.
std::vector<std::string> sectionsToWrite(const char* section, const char* name, const std::string& value) {
  std::vector<std::string> giving;
  forEachStoredValue(kWrittenFile, [&](const std::string& found, const std::string& key, const char*) {
    if (key == name) giving.push_back(found);
  });
  if (giving.empty()) return {section};
  if (!value.empty()) giving.erase(giving.begin(), giving.end() - 1);
  return giving;
}

// The read drops blanks at a value's ends and one pair of quotes around it: such a value goes
// between quotes, which the read takes off again.
std::string asWritten(const std::string& value) {
  const auto loose = [](char c) { return std::string_view(" \t\r\n\"'").find(c) != std::string_view::npos; };
  if (value.empty() || (!loose(value.front()) && !loose(value.back()))) return value;
  return '"' + value + '"';
}
}  // namespace

bool qorScene::ReadSettingsFile(const char* fileName) {
  if (!fileName || !*fileName || std::strlen(fileName) > kMaxPathLength) return false;
  const bool written = crt::stricmp(fileName, kWrittenFile) == 0;
  // A missing file reads as empty; only a failure to read sets the error.
  SetLastError(ERROR_SUCCESS);
  forEachStoredValue(fileName, [&](const std::string&, const std::string& key, const char* value) {
    m_settings[key] = value;
    if (written) m_storedSettings[key] = value;
  });
  if (GetLastError() == ERROR_SUCCESS) return true;
  LogMessage(m_console, "Settings: %s cannot be read; the game starts on its default settings", fileName);
  return false;
}

std::string qorScene::GetSetting(const std::string& name) const {
  const std::string* value = m_settings.Find(name);
  return value ? *value : std::string();
}

void qorScene::SetSetting(const std::string& name, const std::string& value) { m_settings[name] = value; }

bool qorScene::WriteSetting(const char* section, const char* name, const char* value) {
  // A null section or key would delete a whole section or key under the profile rules.
  if (!section || !name) return false;
  const std::string stored = ProfileLineText(value ? value : "");
  m_settings[name] = stored;
  const std::string* known = m_storedSettings.Find(name);
  if (stored == (known ? *known : std::string())) return true;
  const std::string text = asWritten(stored);
  bool written = true;
  for (const std::string& home : sectionsToWrite(section, name, text))
    written = WritePrivateProfileString(home.c_str(), name, text.c_str(), kWrittenFile) && written;
  if (written) {
    m_storedSettings[name] = stored;
  } else if (m_unstoredSettings == UnstoredSettings::kNone) {
    m_unstoredSettings = UnstoredSettings::kUntold;
    LogMessage(m_console, "Settings: %s cannot be written; %s and later changes last only until the game ends",
               kWrittenFile, name);
  }
  return written;
}

bool qorScene::TakeUnstoredSettingsNotice() {
  if (m_unstoredSettings != UnstoredSettings::kUntold) return false;
  m_unstoredSettings = UnstoredSettings::kTold;
  return true;
}

std::vector<std::string> qorScene::GetSettingNames() const { return m_settings.GetNames(); }

bool qorScene::IsNewSettingReport(const std::string& name, const std::string& text) const {
  std::string& reported = m_reportedSettings[name];
  if (reported == text) return false;
  reported = text;
  return true;
}
