/*
 * Hands out successive stretches of one vertex buffer: Lock reserves room after the last stretch
 * or starts again at 0, and Unlock has to follow before the vertices are drawn.
 */
#include "core/DynamicVertexBuffer.h"

DynamicVertexBuffer::DynamicVertexBuffer(IDirect3DDevice8* device, DWORD fvf, UINT stride, DWORD usage,
                                         UINT capacity)
    : m_capacity(capacity), m_stride(stride) {
  usage |= D3DUSAGE_WRITEONLY;
  // After a failure the object still exists, but each Lock returns null.
  if (FAILED(device->CreateVertexBuffer(capacity * stride, usage, fvf, D3DPOOL_DEFAULT, &m_buffer))) {
    m_buffer = nullptr;
  }
  m_desc.Format = D3DFMT_VERTEXDATA;
  m_desc.Type = D3DRTYPE_VERTEXBUFFER;
  m_desc.Usage = usage;
  m_desc.Pool = D3DPOOL_DEFAULT;
  m_desc.Size = capacity * stride;
  m_desc.FVF = fvf;
}

DynamicVertexBuffer::~DynamicVertexBuffer() {
  Unlock();
  if (m_buffer) m_buffer->Release();
}

void* DynamicVertexBuffer::Lock(UINT count, UINT* start) {
  *start = 0;
  if (count > m_capacity || !m_buffer) return nullptr;
  DWORD flags = D3DLOCK_NOOVERWRITE;
  UINT next = m_next;
  // With a capacity of 1000 and 900 used, 100 more still fit, while 200 restart at 0.
  if (m_discard || next + count > m_capacity) {
    next = 0;
    flags = D3DLOCK_DISCARD;
  }
  BYTE* data = nullptr;
  if (FAILED(m_buffer->Lock(next * m_stride, count * m_stride, &data, flags))) return nullptr;
  // Cleared only after a successful lock, so a failed one leaves the discard pending.
  m_discard = false;
  m_locked = true;
  *start = next;
  m_next = next + count;
  return data;
}

void DynamicVertexBuffer::Unlock() {
  if (!m_locked || !m_buffer) return;
  m_buffer->Unlock();
  m_locked = false;
}
