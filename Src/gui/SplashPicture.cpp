// The splash pictures of the program's start: a GUI picture stretched over the viewport.
#include <memory>

#include "core/CSplashPicture.h"
#include "core/qorScene.h"
#include "gui/CGUIManager.h"
#include "gui/GUIPicture.h"

namespace {

class SplashPicture : public CSplashPicture {
 public:
  SplashPicture(qorScene* scene, const char* file, D3DFORMAT format) : m_picture(file, format) {
    m_picture.SetPos(0, 0);
    const D3DVIEWPORT8& viewport = scene->GetViewport();
    // Replaces the screen size that GUIPicture's constructor chose, so the picture fills the
    // viewport instead.
    m_picture.SetSize(static_cast<int32_t>(viewport.Width), static_cast<int32_t>(viewport.Height));
    m_picture.Show(scene);
  }

  // The width is 0 only after a failed decode. It outlives the pixels, which go once the tiles
  // exist.
  bool HasPicture() const override { return m_picture.GetPictureWidth() != 0; }
  void Draw(IDirect3DDevice8* device, qorScene* scene, D3DCOLOR colour) override {
    m_picture.SetColor(colour);
    m_picture.Render(device, scene, nullptr);
  }

 private:
  GUIPicture m_picture;
};

}  // namespace

std::unique_ptr<CSplashPicture> CGUIManager::CreateSplashPicture(qorScene* scene, const char* file,
                                                                 D3DFORMAT format) {
  auto splash = std::make_unique<SplashPicture>(scene, file, format);
  // Neither Draw nor GUIPicture::Render sets render states, so they are set here, before the
  // caller's first draw.
  SetGUIRenderStates(scene->GetDevice());
  return splash;
}
