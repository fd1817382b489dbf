#include "platform/d3d8/GLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <SDL2/SDL.h>
#include <malloc.h>

#include <cstring>

namespace d3d8 {
namespace {

// One display for the process: terminating it would tear down every other device's context.
EGLDisplay SurfacelessDisplay() {
  static EGLDisplay display = [] {
    EGLDisplay d = EGL_NO_DISPLAY;
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (clientExtensions && std::strstr(clientExtensions, "EGL_MESA_platform_surfaceless") &&
        getPlatformDisplay)
      d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (d == EGL_NO_DISPLAY) d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (d != EGL_NO_DISPLAY && !eglInitialize(d, nullptr, nullptr)) d = EGL_NO_DISPLAY;
    return d;
  }();
  return display;
}

class SurfacelessContext final : public GLContext {
 public:
  static std::unique_ptr<GLContext> Create() {
    EGLDisplay display = SurfacelessDisplay();
    if (display == EGL_NO_DISPLAY || !eglBindAPI(EGL_OPENGL_API)) return nullptr;
    const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count < 1)
      config = nullptr;
    const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                     EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                     EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
    if (context == EGL_NO_CONTEXT) return nullptr;
    std::unique_ptr<SurfacelessContext> result(new SurfacelessContext(display, context));
    result->MakeCurrent();
    if (!result->IsCurrent()) return nullptr;
    return result;
  }
  ~SurfacelessContext() override {
    if (eglGetCurrentContext() == context_)
      eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, context_);
  }
  void MakeCurrent() override {
    if (!IsCurrent()) eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
  }
  bool IsCurrent() const override { return eglGetCurrentContext() == context_; }
  bool GetWindowSize(int*, int*) const override { return false; }
  void SwapBuffers() override {}
  SDL_Window* Window() const override { return nullptr; }

 private:
  SurfacelessContext(EGLDisplay display, EGLContext context)
      : display_(display), context_(context) {}
  EGLDisplay display_;
  EGLContext context_;
};

class WindowContext final : public GLContext {
 public:
  static std::unique_ptr<GLContext> Create(SDL_Window* window) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) return nullptr;
    SDL_GL_SetSwapInterval(0);
    return std::unique_ptr<GLContext>(new WindowContext(window, context));
  }
  ~WindowContext() override { SDL_GL_DeleteContext(context_); }
  void MakeCurrent() override {
    if (!IsCurrent()) SDL_GL_MakeCurrent(window_, context_);
  }
  bool IsCurrent() const override { return SDL_GL_GetCurrentContext() == context_; }
  bool GetWindowSize(int* width, int* height) const override {
    SDL_GL_GetDrawableSize(window_, width, height);
    return true;
  }
  void SwapBuffers() override { SDL_GL_SwapWindow(window_); }
  SDL_Window* Window() const override { return window_; }

 private:
  WindowContext(SDL_Window* window, SDL_GLContext context) : window_(window), context_(context) {}
  SDL_Window* window_;
  SDL_GLContext context_;
};

bool IsOffscreenVideoDriver() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// A software GL driver allocates and frees large blocks on every draw (vertex outputs, binned
// triangles). Handed back to the system each time, their pages fault in again on the next draw,
// which cost more than the draw itself; the heap keeps them instead.
void KeepDriverMemory() {
  static const bool kept = [] {
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    return true;
  }();
  (void)kept;
}

}  // namespace

std::unique_ptr<GLContext> GLContext::Create(SDL_Window* window) {
  KeepDriverMemory();
  if (window && !IsOffscreenVideoDriver()) {
    if (auto context = WindowContext::Create(window)) return context;
  }
  return SurfacelessContext::Create();
}

}  // namespace d3d8
