// Built with ThreadSanitizer: the game thread reads the peer's hosting flag and local player
// while the network thread writes them, when the player joins and when the host leaves.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "frontend/CNetworkPeer.h"

namespace {

// Hands the condition back, so a caller can report a failure and still fold it into its result.
bool Check(bool condition, const char* what) {
  if (!condition) std::fprintf(stderr, "FAILED: %s\n", what);
  return condition;
}

template <typename Predicate>
bool WaitUntil(Predicate done) {
  // The limit turns an event that does not arrive into a failed check instead of a hang. The
  // condition is tested before the clock, so one that already holds costs no wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// The caller owns the returned reference and has to release it.
IDirectPlay8Address* loopbackAddress(DWORD port) {
  void* object = nullptr;
  CoCreateInstance(CLSID_DirectPlay8Address, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectPlay8Address, &object);
  auto* address = static_cast<IDirectPlay8Address*>(object);
  address->SetSP(&CLSID_DP8SP_TCPIP);
  const char16_t host[] = u"127.0.0.1";
  // The size is in bytes and includes the terminator: 10 characters of 2 bytes are 20.
  address->AddComponent(DPNA_KEY_HOSTNAME, host, sizeof host, DPNA_DATATYPE_STRING);
  address->AddComponent(DPNA_KEY_PORT, &port, sizeof port, DPNA_DATATYPE_DWORD);
  return address;
}

// A host on a port of the system's choosing, so that parallel runs never meet; the port or 0.
DWORD hostOnLoopback(IDirectPlay8Peer* host) {
  DPN_APPLICATION_DESC description{};
  description.dwSize = sizeof description;
  // Allows the session to pass to another peer when the host leaves, which the last check in main
  // depends on.
  description.dwFlags = DPNSESSION_MIGRATE_HOST;
  description.guidApplication = kQuenmarApplication;
  description.dwMaxPlayers = 2;
  IDirectPlay8Address* device = loopbackAddress(0);
  // The result is kept and not tested at once, so the device address is released whether hosting
  // worked or not.
  HRESULT hosted = host->Host(&description, &device, 1, 0);
  device->Release();
  IDirectPlay8Address* bound = nullptr;
  DWORD count = 1, port = 0, size = sizeof port, type = 0;
  if (FAILED(hosted) || FAILED(host->GetLocalHostAddresses(&bound, &count, 0))) return 0;
  bound->GetComponentByName(DPNA_KEY_PORT, &port, &size, &type);
  bound->Release();
  return port;
}

}  // namespace

int main() {
  void* object = nullptr;
  CoCreateInstance(CLSID_DirectPlay8Peer, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectPlay8Peer, &object);
  auto* host = static_cast<IDirectPlay8Peer*>(object);
  host->Initialize(nullptr, [](void*, DWORD, void*) { return S_OK; }, 0);
  const DWORD port = hostOnLoopback(host);
  if (!Check(port != 0, "the host is up")) return 1;

  CNetworkPeer joiner;
  bool ok = Check(SUCCEEDED(joiner.Init(kQuenmarApplication)), "the peer starts");
  // The test's own shared variables are atomic, so a race that ThreadSanitizer reports is not
  // theirs.
  std::atomic<bool> done{false};
  std::atomic<long> reads{0};
  std::thread game([&] {
    // Reads without pausing, to overlap the network thread's writes as often as possible.
    while (!done) {
      if (joiner.IsHosting() || joiner.GetLocalPlayer() != 0) ++reads;
    }
  });
  // Check stands before && ok, so a step still runs and reports after an earlier one failed.
  ok = Check(SUCCEEDED(joiner.EnumerateSessions("127.0.0.1", static_cast<int>(port))), "the search") && ok;
  ok = Check(SUCCEEDED(joiner.ConnectToSession(0)), "the join") && ok;
  ok = Check(WaitUntil([&] { return joiner.GetLocalPlayer() != 0; }), "the joiner learns its player") && ok;
  ok = Check(WaitUntil([&] { return reads > 0; }), "the game thread sees the player") && ok;
  // With the host gone, the joiner is the peer left to take over the session.
  host->Close(0);
  ok = Check(WaitUntil([&] { return joiner.IsHosting(); }), "the joiner becomes host") && ok;
  // The loop ends on this flag, so it must be set before join. The reader has to be finished
  // before the peer shuts down.
  done = true;
  game.join();
  joiner.Shutdown();
  host->Release();
  return ok ? 0 : 1;
}
