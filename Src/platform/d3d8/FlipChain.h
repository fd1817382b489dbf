#pragma once
// The back buffer and the buffer last presented, alternating at each Present as a flip chain:
// after a Present the back buffer holds the frame before the one just shown. Present copies
// the back buffer to the window (flipping rows: GL's window rows run bottom up); without a
// window it only finishes the frame.
#include <memory>

#include "platform/d3d8/GLContext.h"
#include "platform/d3d8/Surface.h"

namespace d3d8 {

class FlipChain {
 public:
  FlipChain(Device* device, UINT width, UINT height, D3DFORMAT format);
  ~FlipChain();
  FlipChain(const FlipChain&) = delete;
  FlipChain& operator=(const FlipChain&) = delete;

  Surface* BackBuffer() const { return back_.get(); }
  void Present(GLContext& context, const D3DGAMMARAMP& gamma);

 private:
  std::unique_ptr<Surface> back_;
  std::unique_ptr<Surface> front_;
  GLuint readFramebuffer_ = 0;
  D3DGAMMARAMP appliedGamma_{};
  bool gammaApplied_ = false;
};

}  // namespace d3d8
