#pragma once
// Engine windows only refer to their children; the game's windows own the controls they make.
// A window deletes its controls with itself, and a list that is filled again deletes the rows it
// drops, so no refill, page turn or move leaks.
#include <memory>
#include <vector>

class CGUIObject;
class CGUIWindow;

class OwnedControls {
 public:
  OwnedControls() = default;
  OwnedControls(const OwnedControls&) = delete;
  OwnedControls& operator=(const OwnedControls&) = delete;
  // The newest first, so the rows of a panel go before the panel.
  ~OwnedControls();

  // Takes the control, shows it and, with a parent, adds it to the parent's children.
  template <typename T>
  T* Add(CGUIWindow* parent, T* control) {
    Keep(parent, control);
    return control;
  }
  // Out of its parent's children, then deleted; a control this owner does not hold is left alone.
  void Delete(CGUIObject* control);
  // Every child of the window that this owner holds, with what they hold in turn.
  void DeleteChildren(CGUIWindow* window);
  bool Owns(const CGUIObject* control) const;
  size_t Count() const { return m_controls.size(); }

 private:
  void Keep(CGUIWindow* parent, CGUIObject* control);

  std::vector<std::unique_ptr<CGUIObject>> m_controls;
};
