#pragma once
// The title that a framed window draws itself over its top bar: pale yellow letters over two
// dark shadows, in the console font.
#include "gui/GUIRect.h"

class CGUIObject;
class IDirect3DDevice8;
class qorScene;

void DrawFrameTitle(IDirect3DDevice8* device, qorScene* scene, const CGUIObject& window, const char* title,
                    const GUIRect* clip);
