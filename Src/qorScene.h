#pragma once
// The one scene of the program: every subsystem reaches the console, the settings, the current
// level, the device and the managers through it.
class CConsole;

class qorScene {
 public:
  qorScene();
  ~qorScene();
  qorScene(const qorScene&) = delete;
  qorScene& operator=(const qorScene&) = delete;

  // Null before the scene is constructed and after it is destroyed.
  static qorScene* GetInstance();

  CConsole* GetConsole() const { return m_console; }

 private:
  CConsole* m_console;
};
