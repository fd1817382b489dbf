#pragma once
// A framed yes-or-no question, 125 high in the middle of the screen: the question, a separator and
// the two answers, "Yes" and the other one. Each window of this kind says what its answers do.
#include <cstdint>

#include "frontend/CGUIFrameWindow.h"

class CGUILabel;
class CGUITextItem;

struct Question {
  const char* window;  // the window's name
  int32_t width;
  const char* text;  // translated
  int32_t textWidth;
  bool wrap;
  const char* no;  // the other answer's caption, translated
  int32_t noWidth;  // at the least: both answers grow with their captions, the window with them
};

class CQuestionWindow : public CGUIFrameWindow {
 public:
  bool OnEvent(qorScene* scene, const GUIEvent& event) override;

  CGUILabel* promptLabel = nullptr;
  CGUITextItem* yesButton = nullptr;
  CGUITextItem* noButton = nullptr;

 protected:
  CQuestionWindow(qorScene* scene, const Question& question);
  virtual void OnYes(qorScene* scene) = 0;
  virtual void OnNo(qorScene* scene) = 0;
};
