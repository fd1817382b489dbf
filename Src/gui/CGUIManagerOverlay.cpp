// The screen overlay items: rectangles, textured or not, and lines of console-font text queued
// for one frame by scripts and the console.
#include "core/CConsole.h"
#include "core/qorScene.h"
#include "gui/CGUIManager.h"
#include "gui/GUIDraw.h"
#include "platform/d3d8/d3d8.h"
#include "render/CTexture.h"

namespace {
// Absent textures load from here on first use.
constexpr const char* kOverlayTextureFolder = ".\\Textures\\";

// A texture of the scene's map, loaded on first use; null when it cannot be had.
CTexture* findOrLoadTexture(qorScene* scene, const std::string& name) {
  CTexture* texture = scene->FindTexture(name);
  // The pointer comes from the scene's map, hence the second lookup after a load. A failed load is
  // not remembered here, so the next item with that name tries again.
  if (!texture && scene->LoadTexture(kOverlayTextureFolder, name, 1)) texture = scene->FindTexture(name);
  return texture;
}

void bindItemTexture(IDirect3DDevice8* device, qorScene* scene, const ScreenOverlayItem& item) {
  // Text leaves stage 0 alone here, as drawItemText passes the font texture along itself.
  if (item.IsText()) return;
  CTexture* texture = item.name.empty() ? nullptr : findOrLoadTexture(scene, item.name);
  if (!texture || !texture->Bind(device, 0)) device->SetTexture(0, nullptr);
}

void drawItemText(IDirect3DDevice8* device, qorScene* scene, const ScreenOverlayItem& item, const GUIRect& clip) {
  CConsole* console = scene->GetConsole();
  if (!console) return;
  // For text the item's width and height are those of one glyph, and the width is the advance too:
  // at width 10 the third character starts 20 pixels after x. The first character of the name is
  // skipped, so the name must hold at least one.
  DrawGUIText(device, console->GetFontTexture(), console->GetGlyphTable(), item.x, item.y, item.width, item.height,
              item.width, item.name.c_str() + 1, item.colour, &clip);
}

void drawItemRect(IDirect3DDevice8* device, const ScreenOverlayItem& item, const GUIRect& clip) {
  // The pixels one copy of the texture spans, cut to a whole number: width 100 at scale 0.5 gives
  // 50, so two copies fit across.
  const float repeatWidth = static_cast<float>(static_cast<int32_t>(static_cast<float>(item.width) * item.uScale));
  const float repeatHeight = static_cast<float>(static_cast<int32_t>(static_cast<float>(item.height) * item.vScale));
  const GUITexTransform transform = GUITexTransform::MapRect(static_cast<float>(item.x), static_cast<float>(item.y),
                                                             repeatWidth, repeatHeight);
  // A scale below 1 on either axis needs repeats, so both axes wrap. Otherwise one copy covers the
  // whole rectangle, and clamping keeps a repeat from starting at the far edge.
  const DWORD address = item.uScale < 1.0f || item.vScale < 1.0f ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP;
  device->SetTextureStageState(0, D3DTSS_ADDRESSU, address);
  device->SetTextureStageState(0, D3DTSS_ADDRESSV, address);
  DrawRect(device, item.x, item.y, item.width, item.height, item.colour, &clip, &transform, item.angle);
}
}  // namespace

void CGUIManager::DrawOverlayItem(IDirect3DDevice8* device, qorScene* scene, const ScreenOverlayItem& item) {
  bindItemTexture(device, scene, item);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  // A blend mode of 0 adds the item to the picture: a channel of 200 at half alpha over 100 gives
  // about 200, where the other modes mix to about 150.
  device->SetRenderState(D3DRS_DESTBLEND, item.blendMode ? D3DBLEND_INVSRCALPHA : D3DBLEND_ONE);
  const GUIRect clip{item.clipX, item.clipY, item.clipWidth, item.clipHeight};
  if (item.IsText()) {
    drawItemText(device, scene, item, clip);
  } else {
    drawItemRect(device, item, clip);
  }
}

void SetStage0Filters(IDirect3DDevice8* device, DWORD filter) {
  device->SetTextureStageState(0, D3DTSS_MINFILTER, filter);
  device->SetTextureStageState(0, D3DTSS_MAGFILTER, filter);
  device->SetTextureStageState(0, D3DTSS_MIPFILTER, filter);
}

void SetGUIRenderStates(IDirect3DDevice8* device) {
  device->SetTexture(0, nullptr);
  device->SetTexture(1, nullptr);
  device->SetRenderState(D3DRS_FOGENABLE, FALSE);
  device->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  // At stage 0 the current colour is the vertex colour, so it tints the texture: 200 times a texel
  // of 128 gives about 100.
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_CURRENT);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TEXTURE);
  // Ends the cascade, so a second texture stage set up by earlier drawing has no part in the 2D
  // output.
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFF);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
  device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
}
