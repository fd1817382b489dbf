#include "frontend/CChatWindow.h"

#include "core/qorScene.h"
#include "frontend/CGUIBorder.h"
#include "frontend/GUIBuilder.h"
#include "gui/CGUILabel.h"

CChatWindow::CChatWindow(qorScene* scene)
    : CGUIFrameWindow(scene, static_cast<int32_t>(scene->GetViewport().Width) - 308,
                      static_cast<int32_t>(scene->GetViewport().Height) - 158, 300, 150, "Chat") {
  SetAutoLayout(false);
  history = m_controls.Add(this, new CGUIBorder(scene, 20, 20, 262, 92, "CHATHISTORY"));
  history->SetTitleBar(false);
  history->SetBackColor(0);
  history->SetAutoLayout(true);
  history->SetScrollVertical(true);
  history->SetMargins(4, 4, 4, 4);
}

void CChatWindow::AddLine(qorScene* scene, const char* text, D3DCOLOR colour) {
  Show(scene);
  CGUILabel* line = AddLabel(m_controls, history, 25, 0, 262, 15, text ? text : "", {9, 13, 7, 9, colour, true});
  line->SetSize(line->width, line->LayoutText(nullptr, scene, nullptr));
  history->LayoutChildren();
  const bool overflows = history->contentHeight > history->height;
  history->SetScrollBar(overflows);
  if (overflows) history->scrollThumb.SetPos(history->scrollThumb.x, history->y + history->height * 2);
}

void CChatWindow::ClearHistory() { m_controls.DeleteChildren(history); }

size_t CChatWindow::GetLineCount() const { return history->children.size(); }
