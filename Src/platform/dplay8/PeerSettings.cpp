/*
 * Keeps one process-wide settings source in an atomic pointer and asks it anew on each call, or
 * returns the defaults.
 */
#include "platform/dplay8/PeerSettings.h"

#include <atomic>

namespace net {
namespace {
std::atomic<PeerSettingsSource> settingsSource{nullptr};
}  // namespace

void SetPeerSettingsSource(PeerSettingsSource source) { settingsSource.store(source); }

PeerSettings CurrentPeerSettings() {
  PeerSettingsSource source = settingsSource.load();
  return source ? source() : PeerSettings{};
}

}  // namespace net
