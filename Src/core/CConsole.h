#pragma once
// The engine's log and developer console: every subsystem writes to it through LogMessage, it
// shows the log in a panel that slides down from the top of the screen, runs every console line
// through its command bus and hands the window's keys to the key listeners while it is closed.
// It also owns the font sheet the GUI draws its text with and the table of key names.
#include <array>
#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "core/CSceneObject.h"
#include "core/EngineSettings.h"
#include "platform/win32/WinTypes.h"

class CKeyListener;
class IDirect3DTexture8;
struct ConsoleCommand;

class CConsole : public CSceneObject {
 public:
  // Texture coordinates of one character's cell in the font sheet.
  struct GlyphRect {
    float umin, vmin, umax, vmax;
  };
  // The sheet is a 16 x 16 grid of the 256 character codes.
  static constexpr int kFontSheetSize = 512;
  static constexpr int kGlyphGrid = 16;
  // What the log keeps, its oldest lines going first: a script that prints for ever must not
  // grow the game for ever (a message is cut at 8191 characters).
  static constexpr size_t kMaxLogLines = 10000;
  // The pixel bounds of a character's cell in a sheet of that size, snapped to whole pixels;
  // a sheet made elsewhere must put its glyphs there.
  static RECT GlyphCellBounds(int index, int width, int height);

  CConsole();
  ~CConsole() override;
  CConsole(const CConsole&) = delete;
  CConsole& operator=(const CConsole&) = delete;

  bool ReleaseDeviceObjects() override;
  // Rebuilds the font sheet and reads the panel colours; true even without a sheet.
  bool CreateDeviceObjects(IDirect3DDevice8* device, qorScene* scene) override;
  bool Update(qorScene* scene) override;
  // The panel while it is open or sliding, else the recent lines over the game.
  int32_t Render(IDirect3DDevice8* device, qorScene* scene) override;

  // The log. Front is the edit line; behind it the log lines, newest first.
  const std::deque<std::string>& GetLines() const { return m_lines; }
  // Counts recent activity, 0 to 3: each message and each executed line raises it by 1.
  float GetTimeout() { return GetNumber("timeout"); }

  // Display.
  void Show(bool open);
  bool IsOpen() const { return m_open; }
  float GetSlide() const { return m_slide; }
  // Pushes an empty edit line when there is none or `force` is set.
  void NewEditLine(bool force);
  int GetTextWidth() const { return m_textWidth; }
  int GetTextHeight() const { return m_textHeight; }
  int GetConsoleHeight() const { return m_consoleHeight; }
  // The rows the open panel shows with `count` rows of room, the lowest (the edit line) first.
  std::vector<std::string> BuildDisplayRows(int count) const;

  // The font sheet, from the file the setting "FontFile" names or drawn in the face "Font".
  // True when a sheet exists afterwards.
  bool CreateFont(IDirect3DDevice8* device, qorScene* scene, int width, int height);
  IDirect3DTexture8* GetFontTexture() const { return m_fontTexture; }
  const GlyphRect* GetGlyphTable() const { return m_glyphs.data(); }

  // Names of the virtual-key codes 0..255; empty where none is set.
  const std::string& GetKeyName(int code) const;
  void SetKeyName(int code, const std::string& name);

  // The command bus: every console line passes through here.
  void Execute(const char* line, bool fromCode, qorScene* scene);
  // Runs each line of a loose text file through Execute.
  void ExecFile(const char* path, bool fromCode, qorScene* scene);
  // Lines that follow a "set level" wait for its switch, so that they reach the level it enters.
  // The scene ends the wait when the switch starts and runs the held lines once it is done.
  void StopHoldingLines() { m_holdingLines = false; }
  void RunHeldLines(qorScene* scene);

  // Typing, from the window's messages.
  void OnChar(int32_t character, int32_t repeatCount, qorScene* scene);
  void OnKeyDownEdit(int32_t virtualKey, qorScene* scene);
  const std::deque<std::string>& GetHistory() const { return m_history; }
  // Character index in the edit line, -1 at its end.
  int GetCursor() const { return m_cursor; }

  // The key-listener registry.
  void AddKeyListener(CKeyListener* listener);
  void RemoveKeyListener(CKeyListener* listener);
  void ApplyPendingListeners();
  bool IsListening(CKeyListener* listener) const { return m_listeners.count(listener) != 0; }
  // Key messages with their lParam; nothing reaches a listener while the console is open.
  void OnKeyUp(int32_t virtualKey, LPARAM lParam, qorScene* scene);
  void OnKeyDown(int32_t virtualKey, LPARAM lParam, qorScene* scene);

 private:
  // Adds already formatted text to the log, one line per line break.
  void AddText(const char* text);
  void RaiseTimeout();

  // Commands.
  void Broadcast(qorScene* scene, ConsoleCommand& command);
  // False when the first word names no built-in command.
  bool RunBuiltIn(qorScene* scene, const ConsoleCommand& command);
  void RunConsoleSize(const ConsoleCommand& command);
  void ShowOrSetSetting(qorScene* scene, const ConsoleCommand& command);

  // Editing.
  bool IsEditable() const;
  std::string& EditLine() { return m_lines.front(); }
  void TypeCharacter(char character, int32_t repeatCount);
  void MoveCursorRight();
  void Backspace();
  void Delete();
  void BrowseHistory(int step);
  void CompleteSettingName(qorScene* scene);
  void ToggleByBackquote(qorScene* scene);

  // Key dispatch to the listeners.
  template <typename Call>
  void Dispatch(Call call);
  void DispatchKey(bool down, int32_t virtualKey, LPARAM lParam, qorScene* scene);
  void DispatchChar(int32_t character, int32_t repeatCount, qorScene* scene);

  // Display.
  void AppendLineRows(const std::string& line, bool isEditLine, int count,
                      std::vector<std::string>& rows) const;
  void RenderPanel(IDirect3DDevice8* device, qorScene* scene);
  // The recent lines, queued on the GUI manager as overlay text for its next render.
  void RenderClosedOverlay(IDirect3DDevice8* device, qorScene* scene);
  void AdvanceBlink();
  void FillGlyphTable(int width, int height);
  bool LoadFontFile(IDirect3DDevice8* device, qorScene* scene);
  bool DrawFontSheet(IDirect3DDevice8* device, qorScene* scene, int width, int height);

  IDirect3DTexture8* m_fontTexture = nullptr;
  std::array<GlyphRect, 256> m_glyphs;
  std::array<std::string, 256> m_keyNames;
  float m_slide = 0.0f;
  bool m_open = false;
  int m_textWidth = 58;
  int m_textHeight = 30;
  int m_consoleHeight = 20;
  std::deque<std::string> m_lines;
  std::deque<std::string> m_history;
  struct HeldLine {
    std::string text;
    bool fromCode;
  };
  bool m_holdingLines = false;
  std::deque<HeldLine> m_heldLines;
  int m_historyIndex = -1;
  bool m_blinkPhase = false;
  int m_blinkCounter = 0;
  int m_cursor = -1;
  // Top left, top right, bottom left, bottom right.
  std::array<uint32_t, 4> m_cornerColours = {
      setting::kConsoleCorners[0].fallback, setting::kConsoleCorners[1].fallback,
      setting::kConsoleCorners[2].fallback, setting::kConsoleCorners[3].fallback};
  bool m_dispatching = false;
  std::set<CKeyListener*> m_listeners;
  std::set<CKeyListener*> m_pendingAdds;
  std::set<CKeyListener*> m_pendingRemoves;
  // Listeners destroyed during a dispatch: skipped by it and never touched again.
  std::set<CKeyListener*> m_destroyed;

  friend void LogMessage(CConsole* console, const char* format, ...);
};

// printf-style line into the console's log. Text the engine did not write itself is passed as
// the argument of "%s", never as the format. Before a console exists (no scene yet) the line
// goes to the debugger output.
void LogMessage(CConsole* console, const char* format, ...) __attribute__((format(printf, 2, 3)));
