#pragma once
// A vertex buffer for geometry that changes every frame. It is filled front to back with locks
// that never touch what the card may still be drawing, and restarted with a discarding lock
// when full or at the start of a frame, so the processor never waits for the card.
#include "platform/d3d8/d3d8.h"

class DynamicVertexBuffer {
 public:
  DynamicVertexBuffer(IDirect3DDevice8* device, DWORD fvf, UINT stride, DWORD usage, UINT capacity);
  ~DynamicVertexBuffer();
  DynamicVertexBuffer(const DynamicVertexBuffer&) = delete;
  DynamicVertexBuffer& operator=(const DynamicVertexBuffer&) = delete;

  // Room for count vertices, or null; start receives the index of the first of them. Every
  // vertex size locks this way (the 24-, 32- and 40-byte buffers' Lock and Alloc).
  void* Lock(UINT count, UINT* start);
  void Unlock();
  // The next lock starts the buffer again.
  void RequestDiscard() { m_discard = true; }

  IDirect3DVertexBuffer8* GetBuffer() const { return m_buffer; }
  UINT GetCapacity() const { return m_capacity; }
  UINT GetStride() const { return m_stride; }

 private:
  IDirect3DVertexBuffer8* m_buffer = nullptr;
  UINT m_next = 0;
  bool m_locked = false;
  bool m_discard = true;
  D3DVERTEXBUFFER_DESC m_desc{};
  UINT m_capacity;
  UINT m_stride;
};
