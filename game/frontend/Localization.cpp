/*
 * Keeps one table from English text to translation. ChooseLocalizationFile picks a path from the
 * setting or the registry, LoadLocalization refills the table from it, and Translate and
 * TranslateFormat then look texts up. A text without an entry comes back as it went in, so an
 * empty table simply shows English.
 */
#include "frontend/Localization.h"

#include <cstring>
#include <unordered_map>

#include "core/StreamFile.h"
#include "frontend/GameOptions.h"
#include "platform/crt/CrtString.h"
#include "platform/win32/LastError.h"
#include "platform/win32/Registry.h"
#include "core/qorScene.h"

namespace {

// The translation table, owned by this module for the whole run.
std::unordered_map<std::string, std::string> translations;

struct Language {
  const char* registryName;  // Windows-1252
  int id;
  const char* file;
};

// The French name is split after \xE7 because a hex escape takes in each hex digit that follows,
// and the "a" of "ais" is one.
const Language kLanguages[] = {
    {"Deutsch", 7, "Language\\Deutch.txt"},
    {"U.S. English", 9, nullptr},
    {"Espa\xF1ol", 10, "Language\\Spanish.txt"},
    {"Fran\xE7" "ais", 12, "Language\\French.txt"},
    {"Italiano", 16, "Language\\Italian.txt"},
    {"Russian", 25, "Language\\Russian.txt"},
};
constexpr int kEnglish = 9;

// What a printf format asks of its arguments: per conversion its '*'s, its length modifiers
// and its letter ("%-5.2lf" gives "lf"). False for a format that ends inside a conversion, which
// printf must never see.
bool conversions(const char* format, std::string* kinds) {
  kinds->clear();
  for (const char* c = strchr(format, '%'); c; c = strchr(c, '%')) {
    ++c;
    if (*c == '%') {
      ++c;
      continue;
    }
    // Flags, width and precision may differ between the two formats, but a '*' takes an int
    // argument of its own and so must count: "%*d" gives "*d,".
    for (; *c && strchr("-+ #0123456789.*", *c); ++c)
      if (*c == '*') *kinds += '*';
    for (; *c && strchr("hlLqjzt", *c); ++c) *kinds += *c;
    if (!*c) return false;
    *kinds += *c++;
    *kinds += ',';
  }
  return true;
}

// Splits at the first '=', so "a=b=c" maps "a" to "b=c". A line without one is dropped, and a
// repeated key keeps its last translation.
void AddLine(const char* line) {
  const char* equals = strchr(line, '=');
  if (!equals) return;
  translations[std::string(line, equals)] = equals + 1;
}

}  // namespace

int ReadLanguageId() {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Quenmar", 0, KEY_READ, &key) != ERROR_SUCCESS)
    return 0;
  char value[256] = {};
  // One byte is held back so that the zero-filled buffer stays terminated even when the registry
  // value was stored without its null.
  DWORD size = sizeof value - 1;
  DWORD type = REG_NONE;
  LSTATUS status = RegQueryValueEx(key, "LANGUAGE", nullptr, &type,
                                   reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || type != REG_SZ) return kEnglish;
  for (const Language& language : kLanguages)
    if (crt::stricmp(value, language.registryName) == 0) return language.id;
  return kEnglish;
}

const char* LanguageFileFor(int languageId) {
  for (const Language& language : kLanguages)
    if (language.id == languageId) return language.file;
  return nullptr;
}

std::string ChooseLocalizationFile() {
  qorScene* scene = qorScene::GetInstance();
  // Without a scene there are no settings to ask, and the registry decides.
  std::string path = scene ? scene->GetSetting(option::kLanguage.key) : std::string();
  if (!path.empty()) return path;
  const char* file = LanguageFileFor(ReadLanguageId());
  return file ? file : option::kLanguage.fallback;
}

void LoadLocalization(const char* path) {
  // Cleared before the file is opened, so a path that fails to open leaves the game in English and
  // not in the previous language.
  translations.clear();
  if (!path) return;
  StreamFile* stream = FileOpen(path, "rt");
  if (!stream) return;
  char line[1024];
  while (ReadLineStripNewline(line, sizeof line, stream)) {
    // Lines above 127 in their first byte are skipped, an encoding signature among them.
    auto first = static_cast<unsigned char>(line[0]);
    if (first != 0 && first <= 127) AddLine(line);
    if (FileEOF(stream)) break;
  }
  FileClose(stream);
}

const char* Translate(const char* text) {
  if (!text || !*text) return text;
  auto found = translations.find(text);
  return found == translations.end() ? text : found->second.c_str();
}

const char* TranslateFormat(const char* format) {
  const char* translated = Translate(format);
  // Translate returns the very pointer it was given when it has no entry, so comparing addresses
  // is enough.
  if (translated == format) return format;
  std::string asked, given;
  // "%d %s" gives "d,s," and "%s %d" gives "s,d,", so a translation that swaps its arguments is
  // refused and the original format is used.
  if (conversions(format, &asked) && conversions(translated, &given) && asked == given) return translated;
  return format;
}

char* ReadLineStripNewline(char* buffer, int size, StreamFile* stream) {
  if (!FileGets(buffer, size, stream)) return nullptr;
  char* lineFeed = strrchr(buffer, '\n');
  if (lineFeed) *lineFeed = '\0';
  return buffer;
}
