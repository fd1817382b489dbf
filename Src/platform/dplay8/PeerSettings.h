#pragma once
// The settings that fill in what an address leaves open.
#include <cstdint>
#include <string>

namespace net {

// Where the settings come from: the engine hands its settings store in, so that this layer
// needs nothing above it. Without a reader every setting is unset.
using SettingReader = std::string (*)(const char* name);
void SetSettingReader(SettingReader reader);

// "NetPort": where hosts listen and searches ask when no port is given.
uint16_t DefaultPort();
// "NetSearchAddress": whom a search without a host name asks (a broadcast address may be set).
std::string SearchAddress();
// "NetBindAddress": the local address a host listens on; empty for every interface.
std::string BindAddress();

}  // namespace net
