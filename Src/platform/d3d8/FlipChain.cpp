#include "platform/d3d8/FlipChain.h"

#include <SDL2/SDL.h>

#include <cstring>
#include <utility>

namespace d3d8 {

FlipChain::FlipChain(Device* device, UINT width, UINT height, D3DFORMAT format)
    : back_(new Surface(device, Surface::Kind::kRenderTarget, width, height, format,
                        D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET, true)),
      front_(new Surface(device, Surface::Kind::kRenderTarget, width, height, format,
                         D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET, true)) {
  glGenFramebuffers(1, &readFramebuffer_);
}

FlipChain::~FlipChain() { glDeleteFramebuffers(1, &readFramebuffer_); }

void FlipChain::Present(GLContext& context, const D3DGAMMARAMP& gamma) {
  int width = 0, height = 0;
  if (context.GetWindowSize(&width, &height)) {
    GLint drawFramebuffer = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer_);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           back_->OwnTexture(), 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    const D3DSURFACE_DESC& desc = back_->Desc();
    glBlitFramebuffer(0, 0, GLint(desc.Width), GLint(desc.Height), 0, height, width, 0,
                      GL_COLOR_BUFFER_BIT, GL_LINEAR);
    if (!gammaApplied_ || std::memcmp(&gamma, &appliedGamma_, sizeof gamma) != 0) {
      SDL_SetWindowGammaRamp(context.Window(), gamma.red, gamma.green, gamma.blue);
      appliedGamma_ = gamma;
      gammaApplied_ = true;
    }
    context.SwapBuffers();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawFramebuffer));
  } else {
    // Waits for the frame as a window's swap does: a software driver otherwise takes frame after
    // frame ahead of its rasterizer and holds each one's work in memory.
    glFinish();
  }
  std::swap(back_->OwnTexture(), front_->OwnTexture());
  // What the back buffer now holds was last rendered, never read back.
  back_->MarkRendered();
}

}  // namespace d3d8
