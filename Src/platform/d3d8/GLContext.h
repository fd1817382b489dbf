#pragma once
// The GL context a device renders with: an EGL surfaceless context with no window (tests,
// CI, off-screen SDL drivers), or a context on the SDL window of the device.
#include <memory>

struct SDL_Window;

namespace d3d8 {

class GLContext {
 public:
  virtual ~GLContext() = default;
  // Null when no 3.3 core context can be had.
  static std::unique_ptr<GLContext> Create(SDL_Window* window);

  virtual void MakeCurrent() = 0;
  virtual bool IsCurrent() const = 0;
  // The window's drawable size in pixels; false without a window.
  virtual bool GetWindowSize(int* width, int* height) const = 0;
  virtual void SwapBuffers() = 0;
  virtual SDL_Window* Window() const = 0;
};

}  // namespace d3d8
