#pragma once
// The D3DX font: lines of Windows-1252 text drawn onto the device's render target, glyphs
// from the FreeType rasterizer, blended over what is there.
#include "platform/d3d8/d3d8.h"
#include "platform/d3dx/GlyphRasterizer.h"

class ID3DXFont : public IUnknown8 {
 public:
  virtual HRESULT GetDevice(LPDIRECT3DDEVICE8* device) = 0;
  virtual HRESULT GetLogFont(LOGFONTA* font) = 0;
  // Between Begin and End several DrawText calls share one set-up of the device's states.
  virtual HRESULT Begin() = 0;
  virtual HRESULT End() = 0;
  // Places the text in the rectangle by the DT_ flags and draws it in the colour (count -1:
  // up to the NUL). With DT_CALCRECT nothing is drawn and the rectangle becomes the text's
  // extent. Returns the height of the text, 0 on failure.
  virtual INT DrawTextA(LPCSTR text, INT count, RECT* rect, DWORD format, D3DCOLOR color) = 0;
  INT DrawText(LPCSTR text, INT count, RECT* rect, DWORD format, D3DCOLOR color) {
    return DrawTextA(text, count, rect, format, color);
  }
  virtual HRESULT OnLostDevice() = 0;
  virtual HRESULT OnResetDevice() = 0;
};
typedef ID3DXFont* LPD3DXFONT;

// E_FAIL when no installed font serves the face.
HRESULT D3DXCreateFontIndirect(LPDIRECT3DDEVICE8 device, const LOGFONTA* font, LPD3DXFONT* result);
