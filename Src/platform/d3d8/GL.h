#pragma once
// The one include of the GL headers: core functions are linked directly (libOpenGL), no loader.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
