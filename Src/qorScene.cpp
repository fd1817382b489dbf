#include "qorScene.h"

#include "CConsole.h"

namespace {
qorScene* instance = nullptr;
}

qorScene::qorScene() : m_console(new CConsole) { instance = this; }

qorScene::~qorScene() {
  delete m_console;
  instance = nullptr;
}

qorScene* qorScene::GetInstance() { return instance; }
