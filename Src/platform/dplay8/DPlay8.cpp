#include "platform/dplay8/DPlay8.h"

#include "platform/dplay8/DirectPlay8Address.h"
#include "platform/dplay8/DirectPlay8Peer.h"

// Our own class identities; both players of a session run this same code.
const CLSID CLSID_DirectPlay8Peer = {0x51A7C0DE, 0x1D01, 0x4E8A,
                                     {0x9B, 0x10, 0x3C, 0x2F, 0x6E, 0x01, 0x50, 0x01}};
const CLSID CLSID_DirectPlay8Address = {0x51A7C0DE, 0x1D02, 0x4E8A,
                                        {0x9B, 0x10, 0x3C, 0x2F, 0x6E, 0x01, 0x50, 0x02}};
const IID IID_IDirectPlay8Peer = {0x51A7C0DE, 0x1D03, 0x4E8A,
                                  {0x9B, 0x10, 0x3C, 0x2F, 0x6E, 0x01, 0x50, 0x03}};
const IID IID_IDirectPlay8Address = {0x51A7C0DE, 0x1D04, 0x4E8A,
                                     {0x9B, 0x10, 0x3C, 0x2F, 0x6E, 0x01, 0x50, 0x04}};
const GUID CLSID_DP8SP_TCPIP = {0x51A7C0DE, 0x1D05, 0x4E8A,
                                {0x9B, 0x10, 0x3C, 0x2F, 0x6E, 0x01, 0x50, 0x05}};

// Nothing to set up per thread: the objects are plain C++ objects.
HRESULT CoInitializeEx(void* reserved, DWORD flags) { return S_OK; }

void CoUninitialize() {}

HRESULT CoCreateInstance(const CLSID& classId, void* outer, DWORD context, const IID& interfaceId,
                         void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (outer || !(context & CLSCTX_INPROC_SERVER)) return E_INVALIDARG;
  if (classId == CLSID_DirectPlay8Peer) {
    if (!(interfaceId == IID_IDirectPlay8Peer)) return E_NOINTERFACE;
    *object = static_cast<IDirectPlay8Peer*>(new CDirectPlay8Peer);
    return S_OK;
  }
  if (classId == CLSID_DirectPlay8Address) {
    if (!(interfaceId == IID_IDirectPlay8Address)) return E_NOINTERFACE;
    *object = static_cast<IDirectPlay8Address*>(new CDirectPlay8Address);
    return S_OK;
  }
  return REGDB_E_CLASSNOTREG;
}
