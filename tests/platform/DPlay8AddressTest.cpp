#include <gtest/gtest.h>

#include "platform/dplay8/DPlay8.h"

namespace {
IDirectPlay8Address* NewAddress() {
  void* object = nullptr;
  EXPECT_EQ(CoCreateInstance(CLSID_DirectPlay8Address, nullptr, CLSCTX_INPROC_SERVER,
                             IID_IDirectPlay8Address, &object),
            S_OK);
  return static_cast<IDirectPlay8Address*>(object);
}
}  // namespace

TEST(DPlay8Address, ComponentsAreReadBackAndCopiedByDuplicate) {
  IDirectPlay8Address* address = NewAddress();
  ASSERT_EQ(address->SetSP(&CLSID_DP8SP_TCPIP), S_OK);
  const char16_t host[] = u"example.org";
  DWORD port = 2302;
  ASSERT_EQ(address->AddComponent(DPNA_KEY_HOSTNAME, host, sizeof host, DPNA_DATATYPE_STRING),
            S_OK);
  ASSERT_EQ(address->AddComponent(DPNA_KEY_PORT, &port, sizeof port, DPNA_DATATYPE_DWORD), S_OK);

  IDirectPlay8Address* copy = nullptr;
  ASSERT_EQ(address->Duplicate(&copy), S_OK);
  DWORD other = 9;
  address->AddComponent(DPNA_KEY_PORT, &other, sizeof other, DPNA_DATATYPE_DWORD);
  address->Release();

  GUID sp{};
  EXPECT_EQ(copy->GetSP(&sp), S_OK);
  EXPECT_TRUE(sp == CLSID_DP8SP_TCPIP);
  DWORD size = 0, type = 0;
  EXPECT_EQ(copy->GetComponentByName(DPNA_KEY_HOSTNAME, nullptr, &size, &type),
            DPNERR_BUFFERTOOSMALL);
  EXPECT_EQ(size, sizeof host);
  char16_t text[32];
  size = sizeof text;
  EXPECT_EQ(copy->GetComponentByName(DPNA_KEY_HOSTNAME, text, &size, &type), S_OK);
  EXPECT_EQ(std::u16string(text), host);
  EXPECT_EQ(type, static_cast<DWORD>(DPNA_DATATYPE_STRING));
  DWORD read = 0;
  size = sizeof read;
  EXPECT_EQ(copy->GetComponentByName(DPNA_KEY_PORT, &read, &size, &type), S_OK);
  EXPECT_EQ(read, 2302u);
  EXPECT_EQ(copy->GetComponentByName(u"device", &read, &size, &type), DPNERR_DOESNOTEXIST);
  copy->Release();
}

TEST(DPlay8Address, MalformedComponentsAreRefused) {
  IDirectPlay8Address* address = NewAddress();
  const char16_t unterminated[2] = {u'a', u'b'};
  WORD shortNumber = 1;
  EXPECT_EQ(address->AddComponent(DPNA_KEY_HOSTNAME, unterminated, sizeof unterminated,
                                  DPNA_DATATYPE_STRING),
            DPNERR_INVALIDPARAM);
  EXPECT_EQ(address->AddComponent(DPNA_KEY_PORT, &shortNumber, sizeof shortNumber,
                                  DPNA_DATATYPE_DWORD),
            DPNERR_INVALIDPARAM);
  EXPECT_EQ(address->AddComponent(DPNA_KEY_PORT, nullptr, 4, DPNA_DATATYPE_DWORD),
            DPNERR_INVALIDPARAM);
  GUID sp;
  EXPECT_EQ(address->GetSP(&sp), DPNERR_DOESNOTEXIST);
  address->Release();
}

TEST(DPlay8Com, CreatesOnlyTheClassesItKnows) {
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(CoCreateInstance(CLSID_DP8SP_TCPIP, nullptr, CLSCTX_INPROC_SERVER,
                             IID_IDirectPlay8Peer, &object),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(CoCreateInstance(CLSID_DirectPlay8Peer, nullptr, CLSCTX_INPROC_SERVER,
                             IID_IDirectPlay8Address, &object),
            E_NOINTERFACE);
}
