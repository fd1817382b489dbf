#pragma once
// One TCP connection between two peers, driven by the network thread: it collects arriving
// bytes into messages and sends what is queued as the socket takes it.
#include <string>
#include <vector>

#include "platform/dplay8/DPlay8.h"
#include "platform/dplay8/Socket.h"

class CPeerLink {
 public:
  enum class State {
    kAwaitingHello,  // accepted by the host, not yet a player
    kGuest,          // welcomed by a host that seats its players, not yet seated
    kJoined,         // carries messages of the player
    kRefused,        // sends the refusal, then closes
  };

  // A joining peer says hello at once; a host sends a refusal at once.
  static constexpr auto kHandshakeTime = std::chrono::seconds(5);

  CPeerLink(net::Socket socket, const sockaddr_in& remote, State state, DPNID player);

  const net::Socket& GetSocket() const { return m_socket; }
  const std::string& GetRemote() const { return m_remote; }
  // The other end's address, without the port.
  in_addr_t GetRemoteAddress() const { return m_remoteAddress; }
  State GetState() const { return m_state; }
  DPNID GetPlayer() const { return m_player; }
  net::Clock::time_point GetDeadline() const { return m_deadline; }
  // By when a connection that waits for its hello must have said it.
  void SetHelloDeadline(net::Clock::time_point deadline) { m_deadline = deadline; }
  bool IsOpen() const { return m_open; }
  // Closed because the other end hung up.
  bool HungUp() const { return m_hungUp; }
  // Closed for what the other end did wrong (silence, too much, a broken message).
  bool Misbehaved() const { return m_misbehaved; }
  // Carries messages: a player's or a guest's.
  bool CarriesMessages() const { return m_state == State::kJoined || m_state == State::kGuest; }

  // A guest has its own time to be seated, from its welcome on.
  void Welcome(DPNID guest);
  void Join(DPNID player);
  void Refuse();
  bool WantsToSend() const { return m_sent < m_outbound.size(); }

  // Reads what the socket holds; a closed or failed connection leaves the link not open.
  void Receive();
  void Send();
  // Blocks until what is queued went out or the deadline passed; for a peer that is leaving.
  void FlushBefore(net::Clock::time_point deadline);
  // Queues a message; a peer that stops reading for too long is treated as gone.
  void Queue(const BYTE* data, size_t size);
  // The hello at the head of what arrived: true with it once complete, false while waiting.
  // Anything that cannot be a hello closes the link.
  bool TakeHello(std::vector<BYTE>* hello);
  // The next whole message. A guest has one, which seats it or not: a second before its seat
  // closes the link for misbehaving. A frame above the largest message closes the link: the
  // one opponent's place is not held by a peer that speaks no game.
  bool TakeMessage(std::vector<BYTE>* message);
  // A whole message, or what closes the link, waits to be taken.
  bool HoldsMessage() const;
  // Part of a message has arrived; past the stall deadline the link is closed.
  bool AwaitsRestOfMessage() const { return CarriesMessages() && !m_inbound.empty(); }
  net::Clock::time_point GetStallDeadline() const;
  bool IsStalled(net::Clock::time_point now) const;
  // The socket stays until the network thread drops the link, so a poll never sees it reused.
  void Close();
  void CloseForMisbehaving();

 private:
  void OnHangUp();

  net::Socket m_socket;
  std::string m_remote;
  in_addr_t m_remoteAddress;
  State m_state;
  DPNID m_player;
  net::Clock::time_point m_deadline;
  bool m_open = true;
  bool m_hungUp = false;
  bool m_misbehaved = false;
  bool m_guestHeard = false;  // the guest's one message was taken
  std::vector<BYTE> m_inbound;
  net::Clock::time_point m_inboundSince;  // when the unfinished message in m_inbound began
  std::vector<BYTE> m_outbound;
  size_t m_sent = 0;
};
