// The ThreadSanitizer programs are built from the few sources they test, without the scene and
// all it brings (device, console, translation table). Here the program answers as the game does
// before its scene exists: no scene, so no settings and no console; lines logged go to stderr
// and texts stay untranslated.
#include <cstdarg>
#include <cstdio>

#include "core/CConsole.h"
#include "core/qorScene.h"
#include "frontend/Localization.h"

qorScene* qorScene::GetInstance() { return nullptr; }
// Never called without a scene; the linker still wants them.
CConsole* qorScene::GetConsole() const { return nullptr; }
std::string qorScene::GetSetting(const std::string&) const { return {}; }

void LogMessage(CConsole*, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
}

const char* Translate(const char* text) { return text; }
const char* TranslateFormat(const char* format) { return format; }
