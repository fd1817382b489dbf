// The control base: events climbing to the root, their dispatch one update at a time, names and
// positions. No device and no scene are needed.
#include <gtest/gtest.h>

#include "GUITestUtil.h"
#include "gui/CGUIWindow.h"

namespace {

// A root that records what reaches it and can post again while it handles an event.
class RecordingWindow : public CGUIWindow {
 public:
  RecordingWindow() : CGUIWindow(0, 0, 100, 100, "root") {}
  bool OnEvent(qorScene* scene, const GUIEvent& event) override {
    received.push_back(event);
    if (event.code == kGUIEventClick && repost) PostEvent(this, 7, 0);
    return CGUIWindow::OnEvent(scene, event);
  }
  std::vector<GUIEvent> received;
  bool repost = false;
};

TEST(GUIObjectTest, EventsFromAGrandchildReachOnlyTheRoot) {
  CallLog log;
  RecordingWindow root;
  CGUIWindow middle(10, 10, 50, 50, "middle");
  StubControl leaf(log, "leaf");
  root.AddChild(&middle);
  middle.AddChild(&leaf);
  leaf.id = static_cast<intptr_t>(reinterpret_cast<uintptr_t>(&log));  // builders keep pointers in ids
  leaf.PostEvent(&leaf, kGUIEventClick, leaf.id);

  middle.Update(nullptr);
  root.Update(nullptr);
  ASSERT_EQ(root.received.size(), 1u);
  EXPECT_EQ(root.received[0].source, &leaf);
  EXPECT_EQ(root.received[0].id, leaf.id);
  // The window offers each event to its children: the leaf saw it through the middle window.
  ASSERT_EQ(leaf.events.size(), 1u);
  root.Update(nullptr);
  EXPECT_EQ(root.received.size(), 1u);  // dispatched once
}

TEST(GUIObjectTest, AnEventPostedWhileDispatchingArrivesAtTheNextUpdate) {
  RecordingWindow root;
  root.repost = true;
  root.PostEvent(&root, kGUIEventClick, 0);
  root.Update(nullptr);
  ASSERT_EQ(root.received.size(), 1u);
  root.repost = false;
  root.Update(nullptr);
  ASSERT_EQ(root.received.size(), 2u);
  EXPECT_EQ(root.received[1].code, 7);
}

TEST(GUIObjectTest, SetPosMovesThroughMoveByAndNamesIgnoreCase) {
  CallLog log;
  StubControl control(log, "Start Button", {100, 100, 10, 10});
  control.SetPos(10, 20);
  EXPECT_EQ(log, CallLog{"Start Button.MoveBy(-90,-80)"});
  EXPECT_EQ(control.FindByName("start BUTTON"), &control);
  EXPECT_EQ(control.FindByName("start"), nullptr);
  EXPECT_EQ(control.FindByName(nullptr), nullptr);
}

TEST(GUIObjectTest, AWindowRefusesItselfAndItsAncestorsAsChildren) {
  CGUIWindow outer(0, 0, 100, 100, "outer"), inner(5, 5, 50, 50, "inner");
  outer.AddChild(&inner);
  inner.AddChild(&outer);
  inner.AddChild(&inner);
  EXPECT_TRUE(inner.children.empty());
  EXPECT_EQ(outer.parent, nullptr);
  // A child lives in screen coordinates once added.
  EXPECT_EQ(inner.x, 5);
  CallLog log;
  StubControl leaf(log, "leaf", {1, 2, 3, 4});
  inner.AddChild(&leaf);
  EXPECT_EQ(leaf.x, 6);
  EXPECT_EQ(leaf.y, 7);
  outer.MoveBy(10, 0);
  EXPECT_EQ(leaf.x, 16);
  EXPECT_EQ(inner.scrollThumb.x, 15);
}

TEST(GUIObjectTest, AWindowFindsItsChildrenBeforeItself) {
  CallLog log;
  CGUIWindow window(0, 0, 100, 100, "Options");
  StubControl child(log, "OPTIONS");
  window.AddChild(&child);
  EXPECT_EQ(window.FindByName("options"), &child);
  window.ClearChildren();
  EXPECT_EQ(window.FindByName("options"), &window);
  EXPECT_EQ(child.parent, &window);  // clearing neither deletes nor detaches
}

}  // namespace
