#include "platform/win32/Registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/crt/CrtString.h"
#include "platform/win32/LastError.h"

struct HKEY__ {
  std::string path;
};

namespace {

bool sameName(const std::string& a, const std::string& b) { return crt::stricmp(a.c_str(), b.c_str()) == 0; }

struct RegistryValue {
  std::string name;
  DWORD type = REG_NONE;
  std::string data;
};

struct RegistryKey {
  std::string path;
  std::vector<RegistryValue> values;
};

// The store's text form, one line each:  key "<path>"  and  value "<name>" <type> "<data>".
// Strings escape '"' and '\' with a backslash and other bytes outside printable ASCII as \xHH, so
// any name and any data survive.
std::string quote(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c > 0x7e) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

class LineReader {
 public:
  explicit LineReader(const std::string& line) : m_line(line) {}

  bool Word(std::string& word) {
    skipBlanks();
    size_t start = m_at;
    while (m_at < m_line.size() && m_line[m_at] != ' ') ++m_at;
    word = m_line.substr(start, m_at - start);
    return !word.empty();
  }

  bool Quoted(std::string& text) {
    skipBlanks();
    if (m_at >= m_line.size() || m_line[m_at] != '"') return false;
    text.clear();
    for (++m_at; m_at < m_line.size(); ++m_at) {
      char c = m_line[m_at];
      if (c == '"') {
        ++m_at;
        return true;
      }
      if (c != '\\') {
        text += c;
        continue;
      }
      if (++m_at >= m_line.size()) return false;
      if (m_line[m_at] != 'x') {
        text += m_line[m_at];
        continue;
      }
      if (m_at + 2 >= m_line.size()) return false;
      int high = hexDigit(m_line[m_at + 1]), low = hexDigit(m_line[m_at + 2]);
      if (high < 0 || low < 0) return false;
      text += static_cast<char>(high * 16 + low);
      m_at += 2;
    }
    return false;
  }

 private:
  void skipBlanks() {
    while (m_at < m_line.size() && m_line[m_at] == ' ') ++m_at;
  }

  const std::string& m_line;
  size_t m_at = 0;
};

class RegistryStore {
 public:
  void Parse(const std::string& content) {
    size_t start = 0;
    while (start < content.size()) {
      size_t end = content.find('\n', start);
      if (end == std::string::npos) end = content.size();
      parseLine(content.substr(start, end - start));
      start = end + 1;
    }
  }

  std::string Text() const {
    std::string text = "# Quenmar registry store\n";
    for (const RegistryKey& key : m_keys) {
      text += "key " + quote(key.path) + "\n";
      for (const RegistryValue& value : key.values)
        text += "value " + quote(value.name) + " " + std::to_string(value.type) + " " + quote(value.data) + "\n";
    }
    return text;
  }

  RegistryKey* Find(const std::string& path) {
    for (RegistryKey& key : m_keys)
      if (sameName(key.path, path)) return &key;
    return nullptr;
  }

  // Creates the key and every missing key above it; answers whether the key itself was new.
  bool Create(const std::string& path) {
    bool created = false;
    for (size_t cut = path.find('\\'); ; cut = path.find('\\', cut + 1)) {
      std::string prefix = path.substr(0, cut);
      if (!Find(prefix)) {
        m_keys.push_back({prefix, {}});
        created = true;
      }
      if (cut == std::string::npos) return created;
    }
  }

 private:
  void parseLine(const std::string& line) {
    LineReader reader(line);
    std::string word;
    if (!reader.Word(word)) return;
    if (word == "key") {
      std::string path;
      if (reader.Quoted(path) && !Find(path)) m_keys.push_back({path, {}});
      return;
    }
    RegistryValue value;
    std::string type;
    if (word != "value" || m_keys.empty() || !reader.Quoted(value.name) || !reader.Word(type) ||
        !reader.Quoted(value.data))
      return;
    value.type = static_cast<DWORD>(std::strtoul(type.c_str(), nullptr, 10));
    m_keys.back().values.push_back(value);
  }

  std::vector<RegistryKey> m_keys;
};

constexpr char kStoreFile[] = "/registry.txt";

std::string storeDirectory() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && config[0] == '/') return std::string(config) + "/quenmar";
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    const passwd* user = getpwuid(getuid());
    home = user ? user->pw_dir : nullptr;
  }
  return home ? std::string(home) + "/.config/quenmar" : "";
}

bool makeDirectories(const std::string& path) {
  for (size_t cut = path.find('/', 1); ; cut = path.find('/', cut + 1)) {
    std::string prefix = path.substr(0, cut);
    if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (cut == std::string::npos) return true;
  }
}

LSTATUS loadStore(RegistryStore& store) {
  std::string directory = storeDirectory();
  if (directory.empty()) return ERROR_PATH_NOT_FOUND;
  std::string content;
  bool exists = false;
  if (!ReadWholeFile(directory + kStoreFile, content, exists)) return static_cast<LSTATUS>(ErrorFromErrno(errno));
  store.Parse(content);
  return ERROR_SUCCESS;
}

// Runs `change` on the store between reading and replacing the file, under a lock that other
// processes using the same store respect too.
template <typename Change>
LSTATUS updateStore(Change change) {
  static std::mutex processLock;
  std::lock_guard<std::mutex> guard(processLock);
  std::string directory = storeDirectory();
  if (directory.empty()) return ERROR_PATH_NOT_FOUND;
  if (!makeDirectories(directory)) return static_cast<LSTATUS>(ErrorFromErrno(errno));
  int lock = open((directory + "/registry.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock < 0) return static_cast<LSTATUS>(ErrorFromErrno(errno));
  flock(lock, LOCK_EX);
  RegistryStore store;
  LSTATUS status = loadStore(store);
  bool changed = false;
  if (status == ERROR_SUCCESS) status = change(store, changed);
  if (status == ERROR_SUCCESS && changed && !ReplaceFile(directory + kStoreFile, store.Text()))
    status = static_cast<LSTATUS>(ErrorFromErrno(errno));
  close(lock);
  return status;
}

std::mutex& handleLock() {
  static std::mutex lock;
  return lock;
}

std::unordered_set<HKEY>& openKeys() {
  static std::unordered_set<HKEY> keys;
  return keys;
}

// The full path of an open key or root, or false for anything else.
bool keyPath(HKEY key, std::string& path) {
  if (key == HKEY_LOCAL_MACHINE) {
    path = "HKEY_LOCAL_MACHINE";
    return true;
  }
  if (key == HKEY_CURRENT_USER) {
    path = "HKEY_CURRENT_USER";
    return true;
  }
  std::lock_guard<std::mutex> guard(handleLock());
  if (!openKeys().count(key)) return false;
  path = key->path;
  return true;
}

std::string childPath(const std::string& parent, LPCSTR subKey) {
  std::string path = parent;
  std::string part;
  for (const char* c = subKey ? subKey : "";; ++c) {
    if (*c == '\\' || *c == '\0') {
      if (!part.empty()) path += "\\" + part;
      part.clear();
      if (*c == '\0') return path;
    } else {
      part += *c;
    }
  }
}

HKEY openHandle(const std::string& path) {
  HKEY handle = new HKEY__{path};
  std::lock_guard<std::mutex> guard(handleLock());
  openKeys().insert(handle);
  return handle;
}

RegistryValue* findValue(RegistryKey& key, LPCSTR name) {
  std::string wanted = name ? name : "";
  for (RegistryValue& value : key.values)
    if (sameName(value.name, wanted)) return &value;
  return nullptr;
}

}  // namespace

LSTATUS RegOpenKeyEx(HKEY key, LPCSTR subKey, DWORD, REGSAM, PHKEY result) {
  std::string parent;
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  if (!keyPath(key, parent)) return ERROR_INVALID_HANDLE;
  std::string path = childPath(parent, subKey);
  RegistryStore store;
  LSTATUS status = loadStore(store);
  if (status != ERROR_SUCCESS) return status;
  if (!store.Find(path) && path.find('\\') != std::string::npos) return ERROR_FILE_NOT_FOUND;
  *result = openHandle(path);
  return ERROR_SUCCESS;
}

LSTATUS RegCreateKeyEx(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM, void*, PHKEY result, DWORD* disposition) {
  std::string parent;
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  if (!keyPath(key, parent)) return ERROR_INVALID_HANDLE;
  std::string path = childPath(parent, subKey);
  bool created = false;
  LSTATUS status = updateStore([&](RegistryStore& store, bool& changed) {
    changed = created = store.Create(path);
    return ERROR_SUCCESS;
  });
  if (status != ERROR_SUCCESS) return status;
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *result = openHandle(path);
  return ERROR_SUCCESS;
}

LSTATUS RegQueryValueEx(HKEY key, LPCSTR valueName, DWORD*, DWORD* type, BYTE* data, DWORD* dataSize) {
  std::string path;
  if (!keyPath(key, path)) return ERROR_INVALID_HANDLE;
  if (data && !dataSize) return ERROR_INVALID_PARAMETER;
  RegistryStore store;
  LSTATUS status = loadStore(store);
  if (status != ERROR_SUCCESS) return status;
  RegistryKey* record = store.Find(path);
  RegistryValue* value = record ? findValue(*record, valueName) : nullptr;
  if (!value) return ERROR_FILE_NOT_FOUND;
  if (type) *type = value->type;
  if (!dataSize) return ERROR_SUCCESS;
  DWORD needed = static_cast<DWORD>(value->data.size());
  DWORD room = *dataSize;
  *dataSize = needed;
  if (!data) return ERROR_SUCCESS;
  if (room < needed) return ERROR_MORE_DATA;
  std::memcpy(data, value->data.data(), needed);
  return ERROR_SUCCESS;
}

LSTATUS RegSetValueEx(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD dataSize) {
  std::string path;
  if (!keyPath(key, path)) return ERROR_INVALID_HANDLE;
  if (!data && dataSize) return ERROR_INVALID_PARAMETER;
  std::string bytes = data ? std::string(reinterpret_cast<const char*>(data), dataSize) : "";
  return updateStore([&](RegistryStore& store, bool& changed) {
    store.Create(path);
    RegistryKey* record = store.Find(path);
    RegistryValue* value = findValue(*record, valueName);
    if (!value) {
      record->values.push_back({valueName ? valueName : "", type, bytes});
    } else {
      value->type = type;
      value->data = bytes;
    }
    changed = true;
    return ERROR_SUCCESS;
  });
}

LSTATUS RegCloseKey(HKEY key) {
  if (key == HKEY_LOCAL_MACHINE || key == HKEY_CURRENT_USER) return ERROR_SUCCESS;
  {
    std::lock_guard<std::mutex> guard(handleLock());
    if (!openKeys().erase(key)) return ERROR_INVALID_HANDLE;
  }
  delete key;
  return ERROR_SUCCESS;
}

void RemoveRegistryLeftovers() {
  const std::string directory = storeDirectory();
  if (!directory.empty()) RemoveReplaceLeftovers(directory + kStoreFile);
}
