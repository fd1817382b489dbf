#include "platform/win32/IniFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/PathResolver.h"
#include "platform/crt/CrtString.h"
#include "platform/win32/LastError.h"

namespace {

bool sameName(const std::string& a, const std::string& b) { return crt::stricmp(a.c_str(), b.c_str()) == 0; }

std::string trim(const std::string& text) {
  size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

std::string unquote(const std::string& value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

void addOnce(std::vector<std::string>& names, const std::string& name) {
  for (const std::string& known : names)
    if (sameName(known, name)) return;
  names.push_back(name);
}

struct ParsedLine {
  enum Kind { Other, Section, Entry } kind = Other;
  std::string name;   // section or key
  std::string value;  // trimmed, quotes kept
};

ParsedLine parseLine(const std::string& raw) {
  std::string line = trim(raw);
  ParsedLine parsed;
  if (line.empty() || line[0] == ';') return parsed;
  if (line[0] == '[') {
    size_t close = line.find(']');
    parsed.kind = ParsedLine::Section;
    parsed.name = trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
    return parsed;
  }
  size_t equals = line.find('=');
  parsed.name = trim(line.substr(0, equals));
  if (parsed.name.empty()) return parsed;
  parsed.kind = ParsedLine::Entry;
  if (equals != std::string::npos) parsed.value = trim(line.substr(equals + 1));
  return parsed;
}

// The file as its lines; every query parses them again, which is cheap for files of this size
// and keeps comments, blank lines and the order of everything untouched.
class IniDocument {
 public:
  bool Load(const std::string& path) {
    std::string content;
    bool exists = false;
    if (!ReadWholeFile(path, content, exists)) return false;
    m_lines.clear();
    size_t start = 0;
    while (start < content.size()) {
      size_t end = content.find('\n', start);
      if (end == std::string::npos) end = content.size();
      std::string line = content.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') {
        line.pop_back();
        if (m_lines.empty()) m_lineEnd = "\r\n";
      }
      m_lines.push_back(line);
      start = end + 1;
    }
    return true;
  }

  bool Save(const std::string& path) const {
    std::string content;
    for (const std::string& line : m_lines) content += line + m_lineEnd;
    return ReplaceFile(path, content);
  }

  std::vector<std::string> SectionNames() const {
    std::vector<std::string> names;
    for (const std::string& line : m_lines) {
      ParsedLine parsed = parseLine(line);
      if (parsed.kind == ParsedLine::Section) addOnce(names, parsed.name);
    }
    return names;
  }

  // Entries of every block headed by the section's name, in file order.
  std::vector<ParsedLine> Entries(const std::string& section) const {
    std::vector<ParsedLine> entries;
    forEachEntry(section, [&](size_t, const ParsedLine& parsed) { entries.push_back(parsed); });
    return entries;
  }

  std::optional<std::string> Value(const std::string& section, const std::string& key) const {
    for (const ParsedLine& entry : Entries(section))
      if (sameName(entry.name, key)) return unquote(entry.value);
    return std::nullopt;
  }

  void Set(const std::string& section, const std::string& key, const std::string& value) {
    std::string line = key + "=" + value;
    std::optional<size_t> existing;
    forEachEntry(section, [&](size_t index, const ParsedLine& parsed) {
      if (!existing && sameName(parsed.name, key)) existing = index;
    });
    if (existing) {
      m_lines[*existing] = line;
      return;
    }
    std::optional<size_t> header = firstHeader(section);
    if (!header) {
      if (!m_lines.empty() && !trim(m_lines.back()).empty()) m_lines.emplace_back();
      m_lines.push_back("[" + section + "]");
      m_lines.push_back(line);
      return;
    }
    size_t insertAfter = *header;
    for (size_t i = *header + 1; i < m_lines.size(); ++i) {
      ParsedLine parsed = parseLine(m_lines[i]);
      if (parsed.kind == ParsedLine::Section) break;
      if (parsed.kind == ParsedLine::Entry) insertAfter = i;
    }
    m_lines.insert(m_lines.begin() + static_cast<long>(insertAfter) + 1, line);
  }

  // Both removals answer whether a line went.
  bool RemoveKey(const std::string& section, const std::string& key) {
    std::vector<size_t> doomed;
    forEachEntry(section, [&](size_t index, const ParsedLine& parsed) {
      if (sameName(parsed.name, key)) doomed.push_back(index);
    });
    return eraseLines(doomed);
  }

  bool RemoveSection(const std::string& section) {
    std::vector<size_t> doomed;
    bool inside = false;
    for (size_t i = 0; i < m_lines.size(); ++i) {
      ParsedLine parsed = parseLine(m_lines[i]);
      if (parsed.kind == ParsedLine::Section) inside = sameName(parsed.name, section);
      if (inside) doomed.push_back(i);
    }
    return eraseLines(doomed);
  }

 private:
  template <typename Visit>
  void forEachEntry(const std::string& section, Visit visit) const {
    bool inside = false;
    for (size_t i = 0; i < m_lines.size(); ++i) {
      ParsedLine parsed = parseLine(m_lines[i]);
      if (parsed.kind == ParsedLine::Section)
        inside = sameName(parsed.name, section);
      else if (inside && parsed.kind == ParsedLine::Entry)
        visit(i, parsed);
    }
  }

  std::optional<size_t> firstHeader(const std::string& section) const {
    for (size_t i = 0; i < m_lines.size(); ++i) {
      ParsedLine parsed = parseLine(m_lines[i]);
      if (parsed.kind == ParsedLine::Section && sameName(parsed.name, section)) return i;
    }
    return std::nullopt;
  }

  bool eraseLines(const std::vector<size_t>& indices) {
    for (auto it = indices.rbegin(); it != indices.rend(); ++it) m_lines.erase(m_lines.begin() + static_cast<long>(*it));
    return !indices.empty();
  }

  std::vector<std::string> m_lines;
  std::string m_lineEnd = "\n";
};

// One profile operation at a time in this process: a write reads, changes and replaces the file.
std::mutex& profileLock() {
  static std::mutex lock;
  return lock;
}

bool loadDocument(LPCSTR fileName, IniDocument& document, std::string& path) {
  if (!fileName || !*fileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  path = ResolvePath(fileName);
  if (document.Load(path)) return true;
  SetLastError(ErrorFromErrno(errno));
  return false;
}

DWORD copyValue(const std::string& text, LPSTR buffer, DWORD size) {
  size_t length = std::min<size_t>(text.size(), size - 1);
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
  return static_cast<DWORD>(length);
}

DWORD copyList(const std::vector<std::string>& items, LPSTR buffer, DWORD size) {
  std::string joined;
  for (const std::string& item : items) joined.append(item).push_back('\0');
  if (joined.size() + 1 <= size) {
    std::memcpy(buffer, joined.data(), joined.size());
    buffer[joined.size()] = '\0';
    if (joined.empty() && size > 1) buffer[1] = '\0';
    return static_cast<DWORD>(joined.size());
  }
  if (size < 2) {
    buffer[0] = '\0';
    return 0;
  }
  std::memcpy(buffer, joined.data(), size - 2);
  buffer[size - 2] = '\0';
  buffer[size - 1] = '\0';
  return size - 2;
}

std::vector<std::string> keyNames(const IniDocument& document, const std::string& section) {
  std::vector<std::string> names;
  for (const ParsedLine& entry : document.Entries(section)) addOnce(names, entry.name);
  return names;
}

std::string withoutTrailingBlanks(LPCSTR text) {
  std::string result = text ? text : "";
  while (!result.empty() && (result.back() == ' ' || result.back() == '\t')) result.pop_back();
  return result;
}


}  // namespace

std::string ProfileLineText(const std::string& text) {
  std::string line = text;
  std::replace(line.begin(), line.end(), '\n', ' ');
  std::replace(line.begin(), line.end(), '\r', ' ');
  return line;
}

DWORD GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
                              LPCSTR fileName) {
  if (!buffer || size == 0) return 0;
  std::lock_guard<std::mutex> guard(profileLock());
  IniDocument document;
  std::string path;
  bool loaded = loadDocument(fileName, document, path);
  if (!section) return copyList(loaded ? document.SectionNames() : std::vector<std::string>{}, buffer, size);
  if (!key) return copyList(loaded ? keyNames(document, section) : std::vector<std::string>{}, buffer, size);
  std::optional<std::string> value = loaded ? document.Value(section, key) : std::nullopt;
  return copyValue(value ? *value : withoutTrailingBlanks(defaultValue), buffer, size);
}

DWORD GetPrivateProfileSectionNames(LPSTR buffer, DWORD size, LPCSTR fileName) {
  return GetPrivateProfileString(nullptr, nullptr, nullptr, buffer, size, fileName);
}

DWORD GetPrivateProfileSection(LPCSTR section, LPSTR buffer, DWORD size, LPCSTR fileName) {
  if (!buffer || size == 0) return 0;
  std::lock_guard<std::mutex> guard(profileLock());
  IniDocument document;
  std::string path;
  std::vector<std::string> lines;
  if (section && loadDocument(fileName, document, path))
    for (const ParsedLine& entry : document.Entries(section)) lines.push_back(entry.name + "=" + entry.value);
  return copyList(lines, buffer, size);
}

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
  if (!section) {
    // A call without a section only asks the platform to flush its cache; there is none.
    if (!key && !value) return TRUE;
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> guard(profileLock());
  IniDocument document;
  std::string path;
  // A file that exists but cannot be read is never overwritten: its other sections would be lost.
  if (!loadDocument(fileName, document, path)) return FALSE;
  bool changed = true;
  if (!key)
    changed = document.RemoveSection(ProfileLineText(section));
  else if (!value)
    changed = document.RemoveKey(ProfileLineText(section), ProfileLineText(key));
  else
    document.Set(ProfileLineText(section), ProfileLineText(key), ProfileLineText(value));
  if (!changed || document.Save(path)) return TRUE;
  SetLastError(ErrorFromErrno(errno));
  return FALSE;
}
