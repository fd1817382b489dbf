#include "platform/d3dx/ID3DXFont.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/d3d8/DeviceHelpers.h"
#include "platform/d3dx/D3DXObject.h"
#include "platform/d3dx/D3DXTexture.h"

namespace {

// The states the font sets, saved at Begin and put back at End.
constexpr D3DRENDERSTATETYPE kRenderStates[] = {
    D3DRS_ALPHABLENDENABLE, D3DRS_SRCBLEND,  D3DRS_DESTBLEND, D3DRS_ALPHATESTENABLE, D3DRS_ZENABLE,
    D3DRS_ZWRITEENABLE,     D3DRS_CULLMODE,  D3DRS_FILLMODE,  D3DRS_FOGENABLE,       D3DRS_STENCILENABLE,
    D3DRS_LIGHTING,         D3DRS_BLENDOP,   D3DRS_COLORWRITEENABLE,
};
constexpr DWORD kRenderValues[] = {
    TRUE, D3DBLEND_ONE, D3DBLEND_INVSRCALPHA, FALSE, D3DZB_FALSE, FALSE, D3DCULL_NONE, D3DFILL_SOLID, FALSE, FALSE,
    FALSE, D3DBLENDOP_ADD, 0xF,
};
constexpr D3DTEXTURESTAGESTATETYPE kStageStates[] = {
    D3DTSS_COLOROP,   D3DTSS_COLORARG1, D3DTSS_ALPHAOP,   D3DTSS_ALPHAARG1,     D3DTSS_MINFILTER,
    D3DTSS_MAGFILTER, D3DTSS_MIPFILTER, D3DTSS_ADDRESSU,  D3DTSS_ADDRESSV,      D3DTSS_TEXCOORDINDEX,
    D3DTSS_TEXTURETRANSFORMFLAGS,
};
constexpr DWORD kStageValues[] = {
    D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTEXF_POINT, D3DTEXF_POINT,
    D3DTEXF_NONE,      D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP, 0, D3DTTFF_DISABLE,
};

struct ScreenVertex {
  float x, y, z, rhw, u, v;
};

RECT intersect(const RECT& a, const RECT& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

class Font : public D3DXObject<ID3DXFont> {
 public:
  Font(LPDIRECT3DDEVICE8 device, const LOGFONTA& logFont) : D3DXObject(device), m_logFont(logFont) {}

  bool Open() { return m_rasterizer.Open(m_logFont); }

  HRESULT GetLogFont(LOGFONTA* font) override {
    if (!font) return D3DERR_INVALIDCALL;
    *font = m_logFont;
    return D3D_OK;
  }

  HRESULT Begin() override;
  HRESULT End() override;
  INT DrawTextA(LPCSTR text, INT count, RECT* rect, DWORD format, D3DCOLOR color) override;
  // The font keeps no device resources between calls.
  HRESULT OnLostDevice() override { return D3D_OK; }
  HRESULT OnResetDevice() override { return D3D_OK; }

 private:
  ~Font() override {
    while (m_begun) End();
  }

  HRESULT DrawCanvas(const RECT& area, const std::vector<DWORD>& pixels);

  LOGFONTA m_logFont;
  GlyphRasterizer m_rasterizer;
  int m_begun = 0;
  DWORD m_savedRender[std::size(kRenderStates)] = {};
  DWORD m_savedStage[std::size(kStageStates)] = {};
  DWORD m_savedColorOp1 = 0, m_savedAlphaOp1 = 0, m_savedShader = 0;
  IDirect3DBaseTexture8* m_savedTexture = nullptr;
};

HRESULT Font::Begin() {
  if (m_begun++) return D3D_OK;
  for (size_t i = 0; i < std::size(kRenderStates); ++i) {
    m_device->GetRenderState(kRenderStates[i], &m_savedRender[i]);
    m_device->SetRenderState(kRenderStates[i], kRenderValues[i]);
  }
  for (size_t i = 0; i < std::size(kStageStates); ++i) {
    m_device->GetTextureStageState(0, kStageStates[i], &m_savedStage[i]);
    m_device->SetTextureStageState(0, kStageStates[i], kStageValues[i]);
  }
  m_device->GetTextureStageState(1, D3DTSS_COLOROP, &m_savedColorOp1);
  m_device->GetTextureStageState(1, D3DTSS_ALPHAOP, &m_savedAlphaOp1);
  m_device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  m_device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  m_device->GetTexture(0, &m_savedTexture);
  m_device->GetVertexShader(&m_savedShader);
  return m_device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_TEX1);
}

HRESULT Font::End() {
  if (m_begun == 0) return D3DERR_INVALIDCALL;
  if (--m_begun) return D3D_OK;
  for (size_t i = 0; i < std::size(kRenderStates); ++i) m_device->SetRenderState(kRenderStates[i], m_savedRender[i]);
  for (size_t i = 0; i < std::size(kStageStates); ++i) m_device->SetTextureStageState(0, kStageStates[i], m_savedStage[i]);
  m_device->SetTextureStageState(1, D3DTSS_COLOROP, m_savedColorOp1);
  m_device->SetTextureStageState(1, D3DTSS_ALPHAOP, m_savedAlphaOp1);
  m_device->SetTexture(0, m_savedTexture);
  ReleaseInterface(m_savedTexture);
  return m_device->SetVertexShader(m_savedShader);
}

// The text is laid out into an image of the area it may touch, which is then drawn as one
// pre-transformed quad; the image holds colour premultiplied by coverage, blended ONE /
// INVSRCALPHA, so that on a transparent target the alpha becomes the coverage.
INT Font::DrawTextA(LPCSTR text, INT count, RECT* rect, DWORD format, D3DCOLOR color) {
  if (!text || !rect) return 0;
  std::string_view line(text, count < 0 ? std::strlen(text) : size_t(count));
  if (format & DT_CALCRECT) return m_rasterizer.Draw(line, *rect, format, color, nullptr);
  IDirect3DSurface8* target = nullptr;
  D3DSURFACE_DESC desc;
  if (FAILED(m_device->GetRenderTarget(&target))) return 0;
  HRESULT result = target->GetDesc(&desc);
  target->Release();
  if (FAILED(result)) return 0;
  RECT area = {0, 0, LONG(desc.Width), LONG(desc.Height)};
  if (!(format & DT_NOCLIP)) area = intersect(area, *rect);
  if (area.right <= area.left || area.bottom <= area.top) return m_rasterizer.Draw(line, *rect, format, color, nullptr);
  UINT width = UINT(area.right - area.left), height = UINT(area.bottom - area.top);
  std::vector<DWORD> pixels(size_t(width) * height);
  GlyphCanvas canvas{pixels.data(), width, height, width};
  RECT placed{rect->left - area.left, rect->top - area.top, rect->right - area.left, rect->bottom - area.top};
  INT textHeight = m_rasterizer.Draw(line, placed, format, color, &canvas);
  for (DWORD& pixel : pixels) {
    DWORD alpha = pixel >> 24;
    DWORD r = ((pixel >> 16) & 0xFF) * alpha / 255, g = ((pixel >> 8) & 0xFF) * alpha / 255, b = (pixel & 0xFF) * alpha / 255;
    pixel = alpha << 24 | r << 16 | g << 8 | b;
  }
  return SUCCEEDED(DrawCanvas(area, pixels)) ? textHeight : 0;
}

HRESULT Font::DrawCanvas(const RECT& area, const std::vector<DWORD>& pixels) {
  UINT width = UINT(area.right - area.left), height = UINT(area.bottom - area.top);
  IDirect3DTexture8* texture = nullptr;
  HRESULT result = D3DXCreateTexture(m_device, width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture);
  if (FAILED(result)) return result;
  IDirect3DSurface8* surface = nullptr;
  result = texture->GetSurfaceLevel(0, &surface);
  RECT source{0, 0, LONG(width), LONG(height)};
  if (SUCCEEDED(result)) {
    result = D3DXLoadSurfaceFromMemory(surface, nullptr, &source, pixels.data(), D3DFMT_A8R8G8B8, width * 4, nullptr,
                                       &source, D3DX_FILTER_NONE, 0);
    surface->Release();
  }
  D3DSURFACE_DESC desc;
  if (SUCCEEDED(result)) result = texture->GetLevelDesc(0, &desc);
  if (SUCCEEDED(result)) {
    Begin();
    // Pixel centres sit on whole coordinates: the quad's edges go half a pixel up and left.
    float x0 = area.left - 0.5f, y0 = area.top - 0.5f, x1 = area.right - 0.5f, y1 = area.bottom - 0.5f;
    float u = float(width) / desc.Width, v = float(height) / desc.Height;
    const ScreenVertex quad[4] = {{x0, y0, 0, 1, 0, 0}, {x1, y0, 0, 1, u, 0}, {x0, y1, 0, 1, 0, v}, {x1, y1, 0, 1, u, v}};
    m_device->SetTexture(0, texture);
    result = m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex));
    End();
  }
  texture->Release();
  return result;
}

}  // namespace

HRESULT D3DXCreateFontIndirect(LPDIRECT3DDEVICE8 device, const LOGFONTA* logFont, LPD3DXFONT* result) {
  if (!device || !logFont || !result) return D3DERR_INVALIDCALL;
  *result = nullptr;
  auto* font = new Font(device, *logFont);
  if (!font->Open()) {
    font->Release();
    return E_FAIL;
  }
  *result = font;
  return D3D_OK;
}
