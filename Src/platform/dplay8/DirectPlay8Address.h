#pragma once
// The address object: a service provider and named components, copied by Duplicate.
#include <map>
#include <string>
#include <vector>

#include "platform/dplay8/DPlay8.h"

class CDirectPlay8Address final : public IDirectPlay8Address {
 public:
  HRESULT SetSP(const GUID* serviceProvider) override;
  HRESULT GetSP(GUID* serviceProvider) override;
  HRESULT AddComponent(const WCHAR* name, const void* data, DWORD size, DWORD type) override;
  HRESULT GetComponentByName(const WCHAR* name, void* buffer, DWORD* size, DWORD* type) override;
  HRESULT Duplicate(IDirectPlay8Address** copy) override;
  ULONG Release() override;

 private:
  struct Component {
    DWORD type;
    std::vector<BYTE> data;
  };

  bool m_hasSP = false;
  GUID m_sp{};
  std::map<std::u16string, Component> m_components;
};

// Component reads for the peer; false when the component is missing or of another type.
bool ReadHostName(IDirectPlay8Address* address, std::u16string* hostName);
bool ReadPort(IDirectPlay8Address* address, DWORD* port);
