#include "platform/d3d8/Buffers.h"

#include "platform/d3d8/Device.h"

namespace d3d8 {

BufferStorage::BufferStorage(GLenum target, UINT length, DWORD usage)
    : target_(target), usage_(usage), bytes_(length, 0) {
  glGenBuffers(1, &name_);
  glBindBuffer(target_, name_);
  glBufferData(target_, length, bytes_.data(),
               (usage & D3DUSAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
}

BufferStorage::~BufferStorage() { glDeleteBuffers(1, &name_); }

HRESULT BufferStorage::Lock(UINT offset, UINT size, BYTE** data, DWORD flags) {
  if (!data) return D3DERR_INVALIDCALL;
  *data = nullptr;
  if (locked_ || offset > bytes_.size()) return D3DERR_INVALIDCALL;
  if (size == 0) size = UINT(bytes_.size()) - offset;
  if (size > bytes_.size() - offset) return D3DERR_INVALIDCALL;
  locked_ = true;
  discard_ = (flags & D3DLOCK_DISCARD) != 0;
  lockOffset_ = offset;
  lockSize_ = size;
  *data = bytes_.data() + offset;
  return D3D_OK;
}

HRESULT BufferStorage::Unlock() {
  if (!locked_) return D3DERR_INVALIDCALL;
  locked_ = false;
  if (lockSize_ == 0) return D3D_OK;
  glBindBuffer(target_, name_);
  if (discard_) {
    // A fresh store, so the draws still queued on the old one are left alone.
    glBufferData(target_, bytes_.size(), bytes_.data(),
                 (usage_ & D3DUSAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
  } else {
    glBufferSubData(target_, lockOffset_, lockSize_, bytes_.data() + lockOffset_);
  }
  return D3D_OK;
}

VertexBuffer::VertexBuffer(Device* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
    : ResourceCore(device, pool, "VertexBuffer"),
      storage_(GL_ARRAY_BUFFER, length, usage),
      usage_(usage),
      fvf_(fvf) {}

HRESULT VertexBuffer::GetDevice(IDirect3DDevice8** device) {
  return OwnerDevice()->QueryDevice(device);
}

HRESULT VertexBuffer::Unlock() {
  OwnerDevice()->MakeCurrent();
  return storage_.Unlock();
}

HRESULT VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = {D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, usage_, Pool(), storage_.Length(), fvf_};
  return D3D_OK;
}

IndexBuffer::IndexBuffer(Device* device, UINT length, DWORD usage, D3DFORMAT format,
                         D3DPOOL pool)
    : ResourceCore(device, pool, "IndexBuffer"),
      storage_(GL_ELEMENT_ARRAY_BUFFER, length, usage),
      usage_(usage),
      format_(format) {}

HRESULT IndexBuffer::GetDevice(IDirect3DDevice8** device) {
  return OwnerDevice()->QueryDevice(device);
}

HRESULT IndexBuffer::Unlock() {
  OwnerDevice()->MakeCurrent();
  return storage_.Unlock();
}

HRESULT IndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = {format_, D3DRTYPE_INDEXBUFFER, usage_, Pool(), storage_.Length()};
  return D3D_OK;
}

}  // namespace d3d8
