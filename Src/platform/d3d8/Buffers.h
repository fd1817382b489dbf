#pragma once
// Vertex and index buffers: a CPU copy (so a Lock can read back and rewrite part) and a GL
// buffer object that each Unlock brings up to date.
#include <vector>

#include "platform/d3d8/GL.h"
#include "platform/d3d8/Resource.h"

namespace d3d8 {

class BufferStorage {
 public:
  BufferStorage(GLenum target, UINT length, DWORD usage);
  ~BufferStorage();
  HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags);
  HRESULT Unlock();
  GLuint Name() const { return name_; }
  UINT Length() const { return UINT(bytes_.size()); }
  const BYTE* Bytes() const { return bytes_.data(); }

 private:
  GLenum target_;
  DWORD usage_;
  std::vector<BYTE> bytes_;
  GLuint name_ = 0;
  bool locked_ = false;
  bool discard_ = false;
  UINT lockOffset_ = 0, lockSize_ = 0;
};

class VertexBuffer final : public IDirect3DVertexBuffer8, public ResourceCore {
 public:
  VertexBuffer(Device* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);
  ULONG AddRef() override { return AddPublicRef(); }
  ULONG Release() override { return ReleasePublicRef(); }
  HRESULT GetDevice(IDirect3DDevice8** device) override;
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
  void PreLoad() override {}
  HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override {
    return storage_.Lock(offset, size, data, flags);
  }
  HRESULT Unlock() override;
  HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;
  const BufferStorage& Storage() const { return storage_; }

 private:
  BufferStorage storage_;
  DWORD usage_, fvf_;
};

class IndexBuffer final : public IDirect3DIndexBuffer8, public ResourceCore {
 public:
  IndexBuffer(Device* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool);
  ULONG AddRef() override { return AddPublicRef(); }
  ULONG Release() override { return ReleasePublicRef(); }
  HRESULT GetDevice(IDirect3DDevice8** device) override;
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
  void PreLoad() override {}
  HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override {
    return storage_.Lock(offset, size, data, flags);
  }
  HRESULT Unlock() override;
  HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;
  const BufferStorage& Storage() const { return storage_; }
  D3DFORMAT Format() const { return format_; }
  UINT IndexSize() const { return format_ == D3DFMT_INDEX32 ? 4 : 2; }

 private:
  BufferStorage storage_;
  DWORD usage_;
  D3DFORMAT format_;
};

}  // namespace d3d8
