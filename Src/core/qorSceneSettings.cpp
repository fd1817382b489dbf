// The scene's settings store over Config.ini.
#include <cstring>
#include <vector>

#include "platform/win32/IniFile.h"
#include "core/qorScene.h"

namespace {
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
}  // namespace

bool qorScene::ReadSettingsFile(const char* fileName) {
  if (!fileName || !*fileName || std::strlen(fileName) > kMaxPathLength) return false;
  std::vector<char> sections(kNameListSize), keys(kNameListSize), value(kValueSize);
  DWORD sectionLength = GetPrivateProfileSectionNames(sections.data(), kNameListSize, fileName);
  // Every section feeds the one flat map: a key in a later section overrides an earlier one.
  for (const std::string& section : splitNameList(sections, sectionLength)) {
    DWORD keyLength = GetPrivateProfileString(section.c_str(), nullptr, "", keys.data(), kNameListSize, fileName);
    for (const std::string& key : splitNameList(keys, keyLength)) {
      GetPrivateProfileString(section.c_str(), key.c_str(), "", value.data(), kValueSize, fileName);
      if (value[0]) m_settings[key] = value.data();
    }
  }
  return true;
}

std::string qorScene::GetSetting(const std::string& name) const {
  const std::string* value = m_settings.Find(name);
  return value ? *value : std::string();
}

void qorScene::SetSetting(const std::string& name, const std::string& value) { m_settings[name] = value; }

void qorScene::WriteSetting(const char* section, const char* name, const char* value) {
  // A null section or key would delete a whole section or key under the profile rules.
  if (!section || !name) return;
  WritePrivateProfileString(section, name, value ? value : "", "config.ini");
}

std::vector<std::string> qorScene::GetSettingNames() const { return m_settings.GetNames(); }

bool qorScene::IsNewSettingReport(const std::string& name, const std::string& text) const {
  std::string& reported = m_reportedSettings[name];
  if (reported == text) return false;
  reported = text;
  return true;
}
