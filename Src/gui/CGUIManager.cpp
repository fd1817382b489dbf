#include "gui/CGUIManager.h"

#include <algorithm>

#include "core/CGameplay.h"
#include "platform/d3d8/d3d8.h"
#include "core/qorScene.h"

namespace {
void setStage0Filters(IDirect3DDevice8* device, DWORD filter) {
  device->SetTextureStageState(0, D3DTSS_MINFILTER, filter);
  device->SetTextureStageState(0, D3DTSS_MAGFILTER, filter);
  device->SetTextureStageState(0, D3DTSS_MIPFILTER, filter);
}
}  // namespace

bool CGUIManager::Update(qorScene* scene) {
  CGameplay* game = scene->GetGame();
  if (game && game->WantsCursor()) {
    cursor = scene->GetMousePos();
  } else {
    cursor.x += scene->GetMouseDelta().x;
    cursor.y += scene->GetMouseDelta().y;
  }
  const D3DVIEWPORT8& viewport = scene->GetViewport();
  cursor.x = std::clamp<LONG>(cursor.x, 0, static_cast<LONG>(viewport.Width));
  cursor.y = std::clamp<LONG>(cursor.y, 0, static_cast<LONG>(viewport.Height));
  return false;
}

int32_t CGUIManager::Render(IDirect3DDevice8* device, qorScene*) {
  SetGUIRenderStates(device);
  setStage0Filters(device, D3DTEXF_POINT);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
  device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
  setStage0Filters(device, D3DTEXF_LINEAR);
  return 1;
}

bool CGUIManager::BroadcastSaveSettings(qorScene*) { return true; }

void CGUIManager::DeleteAllWindows() {}

void SetGUIRenderStates(IDirect3DDevice8* device) {
  device->SetTexture(0, nullptr);
  device->SetTexture(1, nullptr);
  device->SetRenderState(D3DRS_FOGENABLE, FALSE);
  device->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_CURRENT);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TEXTURE);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFF);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
  device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
}
