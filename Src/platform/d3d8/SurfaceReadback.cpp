#include "platform/d3d8/D3D8Extensions.h"
#include "platform/d3d8/Device.h"

namespace d3d8 {

HRESULT ReadSurface(IDirect3DSurface8* surface, std::vector<D3DCOLOR>* pixels) {
  Surface* ours = dynamic_cast<Surface*>(surface);
  if (!ours || !pixels || ours->IsDepth()) return D3DERR_INVALIDCALL;
  ours->OwnerDevice()->MakeCurrent();
  ours->SyncFromGpu();
  ConvertToArgb(ours->Info(), ours->Bits(), ours->Pitch(), ours->Desc().Width,
                ours->Desc().Height, pixels);
  return D3D_OK;
}

}  // namespace d3d8
