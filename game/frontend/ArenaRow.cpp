#include "frontend/ArenaRow.h"

#include <cstring>

#include "frontend/Arenas.h"
#include "frontend/CGUIScrollList.h"
#include "frontend/GUIBuilder.h"
#include "frontend/Localization.h"

CGUIScrollList* AddArenaRow(OwnedControls& owner, CGUIWindow* window, qorScene* scene, int32_t listEnd) {
  CGUIWindow* row = AddPanel(owner, window, 0, 0, 270, 20);
  const char* label = Translate("Arena:");
  constexpr TextLook kLook{12, 16, 10, 9};
  const auto n = static_cast<int32_t>(std::strlen(label));
  AddLabel(owner, row, 0, 0, 12 * n + 8, 17, label, kLook);
  // The list begins past the label's last glyph (drawn 4 in from its left) and ends where it did.
  const int32_t listX = 4 + LineWidth(label, kLook) + 3, listRight = listEnd - 7;
  auto* arenas = owner.Add(row, new CGUIScrollList(scene, listX, 0, listRight - listX, 18, "LEVELSELECT"));
  for (const Arena& arena : kArenas) arenas->AddItem(Translate(arena.caption));
  arenas->SetSelected(0);
  return arenas;
}
