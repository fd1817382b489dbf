#include "platform/dplay8/DirectPlay8Address.h"

#include <cstring>

HRESULT CDirectPlay8Address::SetSP(const GUID* serviceProvider) {
  if (!serviceProvider) return DPNERR_INVALIDPARAM;
  m_sp = *serviceProvider;
  m_hasSP = true;
  return S_OK;
}

HRESULT CDirectPlay8Address::GetSP(GUID* serviceProvider) {
  if (!serviceProvider) return DPNERR_INVALIDPARAM;
  if (!m_hasSP) return DPNERR_DOESNOTEXIST;
  *serviceProvider = m_sp;
  return S_OK;
}

HRESULT CDirectPlay8Address::AddComponent(const WCHAR* name, const void* data, DWORD size,
                                          DWORD type) {
  if (!name || !*name || (size && !data)) return DPNERR_INVALIDPARAM;
  if (type == DPNA_DATATYPE_DWORD && size != sizeof(DWORD)) return DPNERR_INVALIDPARAM;
  if (type == DPNA_DATATYPE_STRING) {
    // Whole UTF-16 units ending in the NUL.
    if (size < sizeof(WCHAR) || size % sizeof(WCHAR)) return DPNERR_INVALIDPARAM;
    WCHAR last;
    memcpy(&last, static_cast<const BYTE*>(data) + size - sizeof(WCHAR), sizeof last);
    if (last != 0) return DPNERR_INVALIDPARAM;
  } else if (type != DPNA_DATATYPE_DWORD) {
    return DPNERR_INVALIDPARAM;
  }
  const BYTE* bytes = static_cast<const BYTE*>(data);
  m_components[name] = Component{type, std::vector<BYTE>(bytes, bytes + size)};
  return S_OK;
}

HRESULT CDirectPlay8Address::GetComponentByName(const WCHAR* name, void* buffer, DWORD* size,
                                                DWORD* type) {
  if (!name || !size || !type) return DPNERR_INVALIDPARAM;
  auto found = m_components.find(name);
  if (found == m_components.end()) return DPNERR_DOESNOTEXIST;
  const Component& component = found->second;
  DWORD needed = static_cast<DWORD>(component.data.size());
  *type = component.type;
  if (!buffer || *size < needed) {
    *size = needed;
    return DPNERR_BUFFERTOOSMALL;
  }
  *size = needed;
  if (needed) memcpy(buffer, component.data.data(), needed);
  return S_OK;
}

HRESULT CDirectPlay8Address::Duplicate(IDirectPlay8Address** copy) {
  if (!copy) return DPNERR_INVALIDPARAM;
  *copy = new CDirectPlay8Address(*this);
  return S_OK;
}

ULONG CDirectPlay8Address::Release() {
  delete this;
  return 0;
}

bool ReadHostName(IDirectPlay8Address* address, std::u16string* hostName) {
  DWORD size = 0, type = 0;
  if (address->GetComponentByName(DPNA_KEY_HOSTNAME, nullptr, &size, &type) !=
          DPNERR_BUFFERTOOSMALL ||
      type != DPNA_DATATYPE_STRING)
    return false;
  std::u16string text(size / sizeof(WCHAR), u'\0');
  if (FAILED(address->GetComponentByName(DPNA_KEY_HOSTNAME, text.data(), &size, &type)))
    return false;
  text.resize(text.size() - 1);
  *hostName = text;
  return true;
}

bool ReadPort(IDirectPlay8Address* address, DWORD* port) {
  DWORD value = 0, size = sizeof value, type = 0;
  if (FAILED(address->GetComponentByName(DPNA_KEY_PORT, &value, &size, &type)) ||
      type != DPNA_DATATYPE_DWORD)
    return false;
  *port = value;
  return true;
}
