#include "platform/d3dx/ID3DXBuffer.h"

#include <new>

ULONG ID3DXBuffer::Release() {
  ULONG left = --m_references;
  if (left == 0) delete this;
  return left;
}

HRESULT D3DXCreateBuffer(DWORD numBytes, LPD3DXBUFFER* buffer) {
  if (!buffer) return E_POINTER;
  *buffer = new (std::nothrow) ID3DXBuffer(numBytes);
  return *buffer ? S_OK : E_OUTOFMEMORY;
}
