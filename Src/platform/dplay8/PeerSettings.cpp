#include "platform/dplay8/PeerSettings.h"

#include <atomic>

#include "platform/crt/CrtString.h"

namespace net {
namespace {

constexpr uint16_t kDefaultPort = 2302;
const char kDefaultSearchAddress[] = "127.0.0.1";

std::atomic<SettingReader> settingReader{nullptr};

// Read on the caller's thread inside the verbs; without a reader every setting is unset.
std::string Setting(const char* name) {
  SettingReader reader = settingReader.load();
  return reader ? reader(name) : std::string();
}

}  // namespace

void SetSettingReader(SettingReader reader) { settingReader.store(reader); }

uint16_t DefaultPort() {
  int32_t port = crt::atoi(Setting("NetPort").c_str());
  return port > 0 && port <= 0xFFFF ? static_cast<uint16_t>(port) : kDefaultPort;
}

std::string SearchAddress() {
  std::string address = Setting("NetSearchAddress");
  return address.empty() ? kDefaultSearchAddress : address;
}

std::string BindAddress() { return Setting("NetBindAddress"); }

}  // namespace net
