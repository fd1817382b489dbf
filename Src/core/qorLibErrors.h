#pragma once
// The engine's exceptions. Only the scene's device code throws them; their text names the
// source file, the line and the failure, three lines each ended by a line feed.
#include <cstdint>
#include <string>

namespace qorLib {

// The root every engine exception derives from.
class GenericError {
 public:
  virtual ~GenericError() = default;
};

class ErrorMessage : public GenericError {
 public:
  ErrorMessage(const char* message, const char* file, int line);
  const std::string& GetText() const { return m_text; }

 private:
  std::string m_text;
};

// A failed renderer call; the message is the result code's name.
class ErrorDXFail : public ErrorMessage {
 public:
  ErrorDXFail(uint32_t code, const char* file, int line);
  uint32_t GetCode() const { return m_code; }

 private:
  uint32_t m_code;
};

// A bad argument to the scene's matrix accessors or to device creation.
class ErrorInvalidParam : public ErrorMessage {
 public:
  ErrorInvalidParam(const char* message, const char* file, int line) : ErrorMessage(message, file, line) {}
};

}  // namespace qorLib
