#pragma once
// A queued action of one level, run by the game object each frame while that level is current.
#include <string>

class CLevel;
class qorScene;

class CLevelAction {
 public:
  CLevelAction(const std::string& text, CLevel* level) : m_text(text), m_level(level) {}
  // False when the action is done: it is then deleted.
  virtual bool Run(qorScene* scene) = 0;
  virtual ~CLevelAction() = default;

  const std::string& GetText() const { return m_text; }
  CLevel* GetLevel() const { return m_level; }

 private:
  std::string m_text;
  CLevel* m_level;
};
