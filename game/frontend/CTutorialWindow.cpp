/*
 * Shows tutorial pages read from text files. The constructor reads the list of page files once;
 * turning a page only changes currentPage, and the next Update while visible sees that it differs
 * from builtPage, deletes the old controls and reads the page's file. Such a file holds a title
 * line, a text line and then one picture name per line, up to an empty line or the end. The
 * buttons are rebuilt with the page, and OnEvent compares their pointers with the source of a
 * click.
 */
#include "frontend/CTutorialWindow.h"

#include "core/CComboMap.h"
#include "core/CConsole.h"
#include "core/StreamFile.h"
#include "core/qorScene.h"
#include "frontend/CGUITextItem.h"
#include "frontend/GUIBuilder.h"
#include "frontend/Localization.h"
#include "frontend/WindowLookup.h"
#include "gui/CGUIButton.h"
#include "render/CTexture.h"

namespace {
constexpr int32_t kWidth = 590, kHeight = 430;
constexpr int32_t kPictureRowHeight = 150;
constexpr int32_t kPictureSpacing = 4;
constexpr int kIndexLine = 260, kPageLine = 4096;
constexpr TextLook kTitleText{15, 20, 14, 12, 0xFFFFFFFF, true};
constexpr TextLook kPageText{12, 15, 11, 12, 0xFFFFFFFF, true};

// The next line of the page, or an empty one past its end.
const char* pageLine(StreamFile* page, char* line) {
  return ReadLineStripNewline(line, kPageLine, page) ? line : "";
}

// The picture's texture, made on the device so that its size is known; null when it cannot be.
CTexture* pageTexture(qorScene* scene, const char* name) {
  scene->LoadTexture("", name, 1);
  CTexture* texture = scene->FindTexture(name);
  IDirect3DDevice8* device = scene->GetDevice();
  if (!texture || !device) return nullptr;
  texture->Bind(device, 0);
  device->SetTexture(0, nullptr);
  // A width of 0 counts as a failed load, so AddPictures never has to place a picture without a
  // size.
  return texture->GetSurfaceDesc().Width > 0 ? texture : nullptr;
}
}  // namespace

CTutorialWindow::CTutorialWindow(qorScene* scene)
    : CGUIFrameWindow(scene, static_cast<int32_t>(scene->GetViewport().Width) / 2 - kWidth / 2,
                      static_cast<int32_t>(scene->GetViewport().Height) / 2 - kHeight / 2, kWidth, kHeight,
                      "TutorialWindow") {
  SetCentredRows(this, 1, 1);
  ReadIndex(scene);
}

void CTutorialWindow::ReadIndex(qorScene* scene) {
  StreamFile* index = FileOpen(Translate("Tutorial\\index.txt"), "rt");
  if (!index) return;
  CConsole* console = scene->GetConsole();
  char line[kIndexLine];
  // An empty line ends the index just as the end of the file does, so names after a blank line are
  // not read.
  while (ReadLineStripNewline(line, sizeof line, index) && line[0]) {
    // Tested before adding: an index of exactly 100 names passes without the message, and the
    // 101st name triggers it.
    if (pages.size() == kMaxPages) {
      LogMessage(console, "Tutorial: the index names more than %d pages; the rest are left out",
                 static_cast<int>(kMaxPages));
      break;
    }
    pages.emplace_back(line);
  }
  FileClose(index);
  LogMessage(console, "Index size: %d", static_cast<int>(pages.size()));
  for (size_t i = 0; i < pages.size(); ++i) LogMessage(console, "%d. %s", static_cast<int>(i + 1), pages[i].c_str());
}

bool CTutorialWindow::BuildPage(qorScene* scene) {
  if (currentPage == builtPage) return false;
  // Set before the file is opened, so a page that cannot be read is not tried again on each
  // Update. It then shows the buttons alone, and the player can still turn on or leave.
  builtPage = currentPage;
  // This deletes the buttons as well; the pointers in m_buttons are stale until AddButtons
  // replaces them.
  m_controls.DeleteChildren(this);
  // As unsigned, a negative page becomes a huge number and fails the same test as one past the
  // end; with no pages at all nothing is opened.
  if (static_cast<unsigned>(currentPage) < pages.size()) {
    if (StreamFile* page = FileOpen(pages[static_cast<size_t>(currentPage)].c_str(), "rt")) {
      AddPage(scene, page);
      FileClose(page);
    }
  }
  AddButtons(scene);
  return true;
}

void CTutorialWindow::AddPage(qorScene* scene, StreamFile* page) {
  std::vector<char> line(kPageLine);
  AddLabel(m_controls, this, 1, 1, width - 24, 32, pageLine(page, line.data()), kTitleText);
  AddSeparator(m_controls, this, scene, width - 48);
  // In a window 430 high the text gets 151. With the title's 32, the bar's 2, the pictures' 150
  // and the buttons' 38 the rows come to 373, which leaves 57 for the frame and the spacing.
  AddLabel(m_controls, this, 1, 1, width - 24, height - 279, pageLine(page, line.data()), kPageText);
  AddPictures(scene, page);
}

void CTutorialWindow::AddPictures(qorScene* scene, StreamFile* page) {
  CGUIWindow* row = AddPanel(m_controls, this, 0, 0, 0, kPictureRowHeight);
  row->SetAutoLayout(true);
  row->SetSpacingX(kPictureSpacing);
  row->SetSpacingY(kPictureSpacing);
  std::vector<char> line(kPageLine);
  int32_t rowWidth = 0;
  while (ReadLineStripNewline(line.data(), kPageLine, page) && line[0]) {
    CTexture* picture = pageTexture(scene, line.data());
    if (!picture) continue;
    const auto w = static_cast<int32_t>(picture->GetSurfaceDesc().Width);
    const auto h = static_cast<int32_t>(picture->GetSurfaceDesc().Height);
    // Each picture costs its width plus 4, out of 590 - 24 = 566. After two of 256 the row holds
    // 520, so one of 64 would make 588 and is skipped, while a later one of 40 makes 564 and still
    // goes in.
    if (h > kPictureRowHeight || rowWidth + w + kPictureSpacing > width - 24) {
      LogMessage(scene->GetConsole(), "Tutorial: the picture '%s' (%d x %d) does not fit the page", line.data(), w, h);
      continue;
    }
    m_controls.Add(row, new CGUIButton(0, 0, w, h, "", picture));
    rowWidth += w + kPictureSpacing;
  }
  // The row was made 0 wide because its width depends on which pictures were accepted; the centred
  // layout needs the real one.
  row->SetSize(rowWidth, kPictureRowHeight);
}

void CTutorialWindow::AddButtons(qorScene* scene) {
  const char* prev = Translate("Prev");
  const char* next = Translate("Next");
  const char* cancel = Translate("Cancel");
  const int32_t p = ButtonWidth(prev), x = ButtonWidth(next), c = ButtonWidth(cancel);
  // The 48 is three spacings of 16, one before each button. The order here fixes the indices that
  // OnEvent uses.
  m_buttons = AddButtonRow(m_controls, this, scene, p + x + c + 48, 38, 16, 16, {{prev, p}, {next, x}, {cancel, c}});
}

void CTutorialWindow::Update(qorScene* scene) {
  // Built before the base class updates, so that it already works on the new page's controls.
  if (visible) BuildPage(scene);
  CGUIFrameWindow::Update(scene);
  CComboMap* combos = scene->GetCombos();
  if (visible && combos && combos->ComboDown(CComboMap::kQueryReleased | '~')) {
    Close(scene);
    // Clears the key states so that the same release is not answered a second time.
    combos->ResetStates(CComboMap::kResetAll);
  }
}

// The page count less one is compared unsigned, so with no pages Next never wraps.
void CTutorialWindow::TurnPage(int step) {
  const unsigned last = static_cast<unsigned>(pages.size()) - 1u;
  // Only the number changes here; the rebuild waits for Update, so the clicked button still exists
  // while its event is handled. With three pages last is 2: Next from 2 gives 3 and wraps to 0,
  // Prev from 0 gives -1 and wraps to 2.
  currentPage += step;
  if (currentPage < 0) currentPage = static_cast<int>(last);
  if (static_cast<unsigned>(currentPage) > last) currentPage = 0;
}

void CTutorialWindow::Close(qorScene* scene) {
  Hide(scene);
  ShowWindow(scene, "MainMenu", true);
}

bool CTutorialWindow::OnEvent(qorScene* scene, const GUIEvent& event) {
  // Until the first page is built m_buttons is empty, and the size test keeps the indexing below
  // in range.
  if (event.code == kGUIEventClick && m_buttons.size() == 3) {
    if (event.source == m_buttons[2]) {
      Close(scene);
    } else if (event.source == m_buttons[1]) {
      TurnPage(1);
    } else if (event.source == m_buttons[0]) {
      TurnPage(-1);
    }
  }
  return CGUIFrameWindow::OnEvent(scene, event);
}
