#pragma once
// "TutorialWindow": the tutorial, one page at a time, each a title, a text and a row of
// pictures, turned with Prev and Next, both of which wrap round. The index names the page files;
// its path is translated, so a language can bring pages of its own. Index and pages are outside
// input: their lines are bounded, and pictures that do not fit the page are left out with a
// message.
#include <string>
#include <vector>

#include "frontend/CGUIFrameWindow.h"

class CGUITextItem;
struct StreamFile;

class CTutorialWindow : public CGUIFrameWindow {
 public:
  // More index lines than this are left out.
  static constexpr size_t kMaxPages = 100;

  // Reads the index; no page is built yet.
  explicit CTutorialWindow(qorScene* scene);
  bool OnEvent(qorScene* scene, const GUIEvent& event) override;
  // While shown: the page asked for is built, and the menu key closes the tutorial.
  void Update(qorScene* scene) override;

  // The controls of the current page in place of the last page's; true when it rebuilt.
  bool BuildPage(qorScene* scene);

  std::vector<std::string> pages;
  int currentPage = 0;
  int builtPage = -1;

 private:
  void ReadIndex(qorScene* scene);
  void AddPage(qorScene* scene, StreamFile* page);
  void AddPictures(qorScene* scene, StreamFile* page);
  void AddButtons(qorScene* scene);
  void TurnPage(int step);
  void Close(qorScene* scene);

  // Prev, Next and Cancel: a page's own text may read as any caption.
  std::vector<CGUITextItem*> m_buttons;
};
