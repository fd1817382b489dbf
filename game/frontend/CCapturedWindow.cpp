#include "frontend/CCapturedWindow.h"

CCapturedWindow::CCapturedWindow(qorScene* scene) : CGUIFrameWindow(scene, 8, 8, 256, 32, "Captured") {}
