#include "platform/crt/CrtFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/PathResolver.h"

namespace crt {
namespace {

struct TextReader {
  FILE* file;
  int pending;  // a character read ahead after a lone '\r', or EOF
};

ssize_t readText(void* cookie, char* buffer, size_t size) {
  auto* reader = static_cast<TextReader*>(cookie);
  size_t count = 0;
  while (count < size) {
    int c = reader->pending != EOF ? reader->pending : fgetc(reader->file);
    reader->pending = EOF;
    if (c == EOF) break;
    if (c == '\r') {
      int next = fgetc(reader->file);
      if (next != '\n') {
        reader->pending = next;  // a lone '\r' stays
      } else {
        c = '\n';
      }
    }
    buffer[count++] = static_cast<char>(c);
  }
  if (count == 0 && ferror(reader->file)) return -1;
  return static_cast<ssize_t>(count);
}

int seekText(void* cookie, off64_t* offset, int whence) {
  auto* reader = static_cast<TextReader*>(cookie);
  reader->pending = EOF;
  if (fseeko(reader->file, *offset, whence) != 0) return -1;
  *offset = ftello(reader->file);
  return 0;
}

int closeText(void* cookie) {
  auto* reader = static_cast<TextReader*>(cookie);
  int result = fclose(reader->file);
  delete reader;
  return result;
}

bool isTextRead(const char* mode) {
  return std::strchr(mode, 'r') && !std::strchr(mode, 'b') && !std::strchr(mode, '+');
}

std::string hostMode(const char* mode) {
  std::string result;
  for (const char* c = mode; *c; ++c)
    if (*c != 't') result += *c;  // "rt" is a Windows-only spelling
  return result;
}

// Linux opens a folder for reading, and its end then lies near 2^63; Windows refuses it.
bool isDirectory(FILE* file) {
  struct stat info {};
  return fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

FILE* fopen(const char* windowsPath, const char* mode) {
  if (!windowsPath || !mode) return nullptr;
  std::string path = ResolvePath(windowsPath);
  FILE* file = ::fopen(path.c_str(), hostMode(mode).c_str());
  if (file && isDirectory(file)) {
    fclose(file);
    errno = EACCES;
    return nullptr;
  }
  if (!file || !isTextRead(mode)) return file;
  auto* reader = new TextReader{file, EOF};
  cookie_io_functions_t functions{readText, nullptr, seekText, closeText};
  FILE* text = fopencookie(reader, "r", functions);
  if (!text) {
    fclose(file);
    delete reader;
  }
  return text;
}

int remove(const char* windowsPath) {
  if (!windowsPath) return -1;
  return ::remove(ResolvePath(windowsPath).c_str());
}

}  // namespace crt
