#pragma once
// A reference-counted block of bytes that D3DX hands back (assembled shaders, their constants,
// error texts).
#include <vector>

#include "platform/win32/WinTypes.h"

class ID3DXBuffer {
 public:
  explicit ID3DXBuffer(DWORD size) : m_bytes(size) {}
  ID3DXBuffer(const ID3DXBuffer&) = delete;
  ID3DXBuffer& operator=(const ID3DXBuffer&) = delete;

  ULONG AddRef() { return ++m_references; }
  ULONG Release();
  LPVOID GetBufferPointer() { return m_bytes.data(); }
  DWORD GetBufferSize() const { return static_cast<DWORD>(m_bytes.size()); }

 private:
  ~ID3DXBuffer() = default;

  std::vector<BYTE> m_bytes;
  ULONG m_references = 1;
};
typedef ID3DXBuffer* LPD3DXBUFFER;

HRESULT D3DXCreateBuffer(DWORD numBytes, LPD3DXBUFFER* buffer);
