#pragma once
// The settings that fill in what an address leaves open.
#include <cstdint>
#include <string>

namespace net {

inline constexpr uint16_t kDefaultPort = 2302;
inline constexpr char kDefaultSearchAddress[] = "127.0.0.1";

struct PeerSettings {
  // Where hosts listen and searches ask when no port is given.
  uint16_t port = kDefaultPort;
  // Whom a search without a host name asks (a broadcast address may be set).
  std::string searchAddress = kDefaultSearchAddress;
  // The local address a host listens on; empty for every interface.
  std::string bindAddress;
};

// Where the settings come from: the engine reads its settings store and hands them in, so that
// this layer needs nothing above it. Without a source the defaults hold.
using PeerSettingsSource = PeerSettings (*)();
void SetPeerSettingsSource(PeerSettingsSource source);
// Asked on the caller's thread inside each verb, so a value changed since holds from the next.
PeerSettings CurrentPeerSettings();

}  // namespace net
