/*
 * Holds controls in the order they were added, while the windows' child lists keep plain pointers
 * to them. Deleting therefore has to clear both sides.
 */
#include "frontend/OwnedControls.h"

#include <algorithm>

#include "gui/CGUIWindow.h"

// Emptied by hand because std::vector does not promise the order in which its destructor destroys
// the elements.
OwnedControls::~OwnedControls() {
  while (!m_controls.empty()) m_controls.pop_back();
}

void OwnedControls::Keep(CGUIWindow* parent, CGUIObject* control) {
  if (!control) return;
  m_controls.emplace_back(control);
  control->SetShown();
  if (parent) parent->AddChild(control);
}

bool OwnedControls::Owns(const CGUIObject* control) const {
  return std::any_of(m_controls.begin(), m_controls.end(), [&](const auto& owned) { return owned.get() == control; });
}

void OwnedControls::Delete(CGUIObject* control) {
  auto found = std::find_if(m_controls.begin(), m_controls.end(), [&](const auto& owned) { return owned.get() == control; });
  if (found == m_controls.end()) return;
  if (auto* window = dynamic_cast<CGUIWindow*>(control)) DeleteChildren(window);
  if (auto* parent = dynamic_cast<CGUIWindow*>(control->parent)) std::erase(parent->children, control);
  m_controls.erase(found);
}

void OwnedControls::DeleteChildren(CGUIWindow* window) {
  // Walks a copy, since Delete erases each child from window->children and would upset a loop over
  // the list itself.
  const std::vector<CGUIObject*> children = window->children;
  for (CGUIObject* child : children)
    if (Owns(child)) Delete(child);
}
