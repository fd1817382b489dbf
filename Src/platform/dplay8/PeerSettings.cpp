#include "platform/dplay8/PeerSettings.h"

namespace net {
namespace {
constexpr uint16_t kDefaultPort = 2302;
const char kDefaultSearchAddress[] = "127.0.0.1";
}  // namespace

uint16_t DefaultPort() { return kDefaultPort; }

std::string SearchAddress() { return kDefaultSearchAddress; }

std::string BindAddress() { return std::string(); }

}  // namespace net
