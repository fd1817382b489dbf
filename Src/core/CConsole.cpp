// The console object and its log.
#include "core/CConsole.h"

#include <cstdarg>
#include <cstdio>

#include "core/CKeyListener.h"
#include "platform/FalseWarning.h"
#include "platform/crt/CrtFile.h"

namespace {
// One formatting buffer for the whole process: LogMessage belongs to the main thread.
char logBuffer[8192];

constexpr float kMaxTimeout = 3.0f;

// Codes without a name here keep their empty string.
void fillKeyNames(std::array<std::string, 256>& names) {
  static const struct {
    int code;
    const char* name;
  } kNamed[] = {
      {8, "BACKSPACE"}, {9, "TAB"},        {13, "ENTER"},     {16, "SHIFT"},     {17, "CTRL"},
      {18, "ALT"},      {19, "PAUSE"},     {20, "CAPS LOCK"}, {27, "ESC"},       {32, "SPACE"},
      {33, "PAGE UP"},  {34, "PAGE DOWN"}, {35, "END"},       {36, "HOME"},      {37, "LEFT"},
      {38, "UP"},       {39, "RIGHT"},     {40, "DOWN"},      {45, "INSERT"},    {46, "DELETE"},
      {61, "="},        {91, "["},         {93, "]"},         {106, "NUM *"},    {107, "NUM +"},
      {109, "NUM -"},   {110, "DECIMAL"},  {144, "NUM LOCK"}, {145, "SCROLL LOCK"},
      {160, "LSHIFT"},  {161, "RSHIFT"},   {162, "LCTRL"},    {163, "RCTRL"},    {164, "ALT"},
      {186, ";"},       {188, ","},        {190, "."},        {191, "/"},        {192, "~"},
      {220, "\\"},      {222, "'"},
  };
  for (const auto& key : kNamed) names[key.code] = key.name;
  for (int digit = 0; digit <= 9; ++digit) {
    // The digit keys share their codes with the characters '0' to '9', whereas the number pad
    // starts at 96, so 101 becomes "NUM 5".
    names['0' + digit] = std::string(1, static_cast<char>('0' + digit));
    names[96 + digit] = "NUM " + std::to_string(digit);
  }
  for (char letter = 'A'; letter <= 'Z'; ++letter) names[static_cast<int>(letter)] = std::string(1, letter);
  QOR_FALSE_WARNING_BEGIN("-Wrestrict")
  for (int f = 1; f <= 12; ++f) names[111 + f] = "F" + std::to_string(f);
  QOR_FALSE_WARNING_END
}
}  // namespace

CConsole::CConsole() {
  // Until real cells are filled in, every character spans the whole texture.
  m_glyphs.fill({0.0f, 0.0f, 1.0f, 1.0f});
  fillKeyNames(m_keyNames);
  // The log lives only in memory: a file left by an earlier run would only mislead.
  crt::remove("log.txt");
}

CConsole::~CConsole() {
  for (CKeyListener* listener : m_listeners) listener->DetachConsole(this);
  // A virtual call in a destructor runs this class's own version, even if the object was of a
  // derived class.
  ReleaseDeviceObjects();
}

bool CConsole::Update(qorScene*) { return true; }

void CConsole::RaiseTimeout() {
  // The count lives in the object's "timeout" number: 2.5 would rise to 3.5 and be cut to 3.
  float timeout = GetNumber("timeout") + 1.0f;
  SetNumber("timeout", timeout > kMaxTimeout ? kMaxTimeout : timeout);
}

// The edit line is set aside, its slot takes the first log line, and it returns to a fresh slot in
// front. With "abc" being typed, logging "one\ntwo" leaves "abc", "two", "one" from front to back.
// Empty text adds no log line.
void CConsole::AddText(const char* text) {
  std::string editText;
  if (m_lines.empty()) {
    m_lines.emplace_front();
  } else {
    editText = m_lines.front();
    m_lines.front().clear();
  }
  bool lineJustEnded = true;
  for (const char* c = text; *c; ++c) {
    unsigned char ch = static_cast<unsigned char>(*c);
    if (ch == '\t') {
      m_lines.front() += "    ";
    } else if (ch == '\r' || ch == '\n') {
      // Each break character ends a line by itself, so "\r\n" leaves an empty line in between.
      m_lines.emplace_front();
      lineJustEnded = true;
    } else {
      // Other characters are dropped, including '~' at 126. The unsigned copy keeps bytes above
      // 127 from comparing as negative.
      if (ch >= 32 && ch <= 125) m_lines.front() += static_cast<char>(ch);
      lineJustEnded = false;
    }
  }
  // Text that ended with a break already has a free slot in front; a second one would log an empty
  // line.
  if (*text && !lineJustEnded) m_lines.emplace_front();
  m_lines.front() = editText;
  // The edit line stands in front of the log lines.
  while (m_lines.size() > kMaxLogLines + 1) m_lines.pop_back();
}

void CConsole::Show(bool open) {
  // Makes sure there is an edit line to type into, without discarding text already in it.
  NewEditLine(false);
  m_open = open;
}

void CConsole::NewEditLine(bool force) {
  if (m_lines.empty() || force) {
    // The previous edit line, if there was one, thereby becomes the newest log line.
    m_lines.emplace_front();
    m_cursor = -1;
  }
  // History browsing starts afresh even when the edit line is kept.
  m_historyIndex = -1;
}

const std::string& CConsole::GetKeyName(int code) const {
  // Static, because the function returns a reference that must stay valid after it returns.
  static const std::string none;
  return code >= 0 && code < 256 ? m_keyNames[code] : none;
}

void CConsole::SetKeyName(int code, const std::string& name) {
  if (code >= 0 && code < 256) m_keyNames[code] = name;
}

void LogMessage(CConsole* console, const char* format, ...) {
  va_list args;
  va_start(args, format);
  vsnprintf(logBuffer, sizeof logBuffer, format, args);
  va_end(args);
  if (!console) {
    // Without a console there is neither a log nor a timeout to raise, so the line goes to stderr
    // with a break added.
    fprintf(stderr, "%s\n", logBuffer);
    return;
  }
  console->RaiseTimeout();
  console->AddText(logBuffer);
}
