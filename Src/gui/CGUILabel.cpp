#include "gui/CGUILabel.h"

#include <algorithm>
#include <vector>

#include "core/CConsole.h"
#include "core/qorScene.h"
#include "gui/GUIDraw.h"

namespace {
constexpr D3DCOLOR kHeaderColour = 0xFFC80000;
constexpr D3DCOLOR kHighlightColour = 0xFFFF0000;
constexpr int32_t kHeaderTop = 4;
constexpr int32_t kLeftInset = 4;
// Room the wrapped lines leave beside the text, and below the last line.
constexpr int32_t kWrapMargin = 20;
constexpr int32_t kBottomMargin = 5;
// A line holds fewer characters than this; a word that does not fit starts the next line.
constexpr size_t kLineStore = 1024;
// Room a label is measured in when it is sized to its text.
constexpr int32_t kMeasureHeight = 2048;

// A word longer than `longest` is broken into pieces that long, so that no word is wider than a
// line and nothing of a long word (an address, a run of letters) is lost.
std::vector<std::string> splitWords(const std::string& text, size_t longest) {
  std::vector<std::string> words;
  size_t start = text.find_first_not_of(" \t\n");
  while (start != std::string::npos) {
    size_t end = text.find_first_of(" \t\n", start);
    const size_t stop = end == std::string::npos ? text.size() : end;
    for (size_t at = start; at < stop; at += longest) words.push_back(text.substr(at, std::min(longest, stop - at)));
    start = end == std::string::npos ? end : text.find_first_not_of(" \t\n", end);
  }
  return words;
}
}  // namespace

// Draws lines at the running y, or only moves on without a device.
class CGUILabel::Pen {
 public:
  Pen(const CGUILabel& label, IDirect3DDevice8* device, qorScene* scene, const GUIRect* clip)
      : m_label(label), m_device(device), m_clip(clip) {
    CConsole* console = scene ? scene->GetConsole() : nullptr;
    if (!console) m_device = nullptr;
    if (m_device) {
      m_font = label.FontSheet(*console);
      m_glyphs = console->GetGlyphTable();
    }
  }

  void Draw(const std::string& line, D3DCOLOR colour) const {
    if (!m_device) return;
    DrawGUIText(m_device, m_font, m_glyphs, AlignedX(line.size()), y, m_label.glyphWidth, m_label.glyphHeight,
                m_label.advance, line.c_str(), colour, m_clip);
  }

  int32_t y = 0;

 private:
  int32_t AlignedX(size_t length) const {
    const int32_t span = static_cast<int32_t>(length) * m_label.advance;
    if (m_label.alignment & kAlignLeft) return m_label.x + kLeftInset;
    if (m_label.alignment & kAlignRight) return m_label.x + m_label.width - span;
    return m_label.x + m_label.width / 2 - span / 2;
  }

  const CGUILabel& m_label;
  IDirect3DDevice8* m_device;
  const GUIRect* m_clip;
  IDirect3DTexture8* m_font = nullptr;
  const CConsole::GlyphRect* m_glyphs = nullptr;
};

CGUILabel::CGUILabel(int32_t left, int32_t top, int32_t w, int32_t h, const char* body) : text(body ? body : "") {
  x = left;
  y = top;
  width = w;
  height = h;
  name = text;
}

int32_t CGUILabel::Render(IDirect3DDevice8* device, qorScene* scene, const GUIRect* clip) {
  if (!visible) return 0;
  GUIRect own = GetRect();
  ClipRectTo(own, clip);
  if (background) {
    device->SetTexture(0, nullptr);
    DrawBevelRect(device, x + 1, y + 1, width - 2, height - 2, backColour, backColour, backColour, clip, nullptr);
  }
  LayoutText(device, scene, &own);
  return 1;
}

int32_t CGUILabel::LayoutText(IDirect3DDevice8* device, qorScene* scene, const GUIRect* clip) {
  Pen pen(*this, device, scene, clip);
  pen.y = y;
  if (header) {
    pen.y = y + kHeaderTop;
    pen.Draw(name, kHeaderColour);
    pen.y += advance + glyphHeight;
  }
  if (wordWrap) {
    LayoutWrapped(pen, y);
  } else {
    // The unwrapped line is drawn but not counted.
    pen.Draw(text, hoverHighlight && hovered ? kHighlightColour : textColour);
  }
  return pen.y - y;
}

void CGUILabel::FitHeightToText(qorScene* scene) {
  SetSize(width, kMeasureHeight);
  SetSize(width, LayoutText(nullptr, scene, nullptr));
}

void CGUILabel::LayoutWrapped(Pen& pen, int32_t top) const {
  const int32_t usable = width - kWrapMargin;
  // The characters a line holds; without an advance every word fits.
  const size_t lineChars = advance > 0 ? static_cast<size_t>(std::max(usable / advance, 1)) : kLineStore - 2;
  const std::vector<std::string> words = splitWords(text, std::min(lineChars, kLineStore - 2));
  const D3DCOLOR colour = hoverHighlight && hovered ? kHighlightColour : textColour;
  std::string line;
  for (size_t i = 0;; ++i) {
    const bool noWordLeft = i == words.size();
    const std::string word = noWordLeft ? std::string() : words[i];
    // Each word is followed by a space, so a word that ended in "|" sits second to last.
    const bool forced = line.size() >= 2 && line[line.size() - 2] == '|';
    if (forced) line.resize(line.size() - 2);
    const bool full = line.size() + word.size() + 1 >= kLineStore;
    if (noWordLeft || forced || full || static_cast<int32_t>(word.size() + line.size()) * advance > usable) {
      if (!line.empty()) pen.Draw(line, colour);
      pen.y += glyphHeight;
      line.clear();
      if (pen.y >= top + height - kBottomMargin || noWordLeft) return;
    }
    line += word;
    line += ' ';
  }
}

CGUIObject* CGUILabel::HitHover(int32_t px, int32_t py) {
  if (!RectContains(GetRect(), px, py)) return nullptr;
  PostEvent(this, kGUIEventHover, id);
  return this;
}

void CGUILabel::OnClick(int32_t px, int32_t py) {
  if (hoverHighlight && RectContains(GetRect(), px, py)) PostEvent(this, kGUIEventClick, id);
}
