/*
 * Buffers both directions of one connection and keeps its state. Received bytes gather in
 * m_inbound until TakeHello or TakeMessage cuts off a complete unit; queued bytes wait in
 * m_outbound, where m_sent marks how far the socket has taken them. Closing only sets flags, so
 * the owner has to check IsOpen and remove the link.
 */
#include "platform/dplay8/PeerLink.h"

#include "platform/dplay8/WireFormat.h"

namespace {
// A message fits in one segment; a peer that sends part of one and then nothing holds it back.
constexpr auto kStallTime = std::chrono::seconds(5);
constexpr size_t kMaxOutbound = 1 << 20;
constexpr size_t kReadChunk = 16384;
}  // namespace

CPeerLink::CPeerLink(net::Socket socket, const sockaddr_in& remote, State state, DPNID player)
    : m_socket(std::move(socket)),
      m_remote(net::ToText(remote)),
      m_remoteAddress(remote.sin_addr.s_addr),
      m_state(state),
      m_player(player),
      m_deadline(net::Clock::now() + kHandshakeTime) {}

void CPeerLink::Welcome(DPNID guest) {
  m_state = State::kGuest;
  m_player = guest;
  m_deadline = net::Clock::now() + kHandshakeTime;
}

void CPeerLink::Join(DPNID player) {
  m_state = State::kJoined;
  m_player = player;
}

void CPeerLink::Refuse() {
  m_state = State::kRefused;
  m_deadline = net::Clock::now() + kHandshakeTime;
}

void CPeerLink::Receive() {
  net::Io result;
  if (m_state == State::kAwaitingHello) {
    // A stranger gets no more room than a hello and one byte that shows it said too much.
    result = net::ReceiveSome(m_socket, m_inbound, wire::kHelloBytes + 1 - m_inbound.size());
  } else if (m_state == State::kRefused) {
    // Reading on shows a hang-up, and unread bytes could make the close reset the connection and
    // cost the peer its refusal.
    std::vector<BYTE> ignored;
    result = net::ReceiveSome(m_socket, ignored, kReadChunk);
  } else {
    // Timed from the first byte, so a peer that trickles out a message does not extend its time.
    if (m_inbound.empty()) m_inboundSince = net::Clock::now();
    result = net::ReceiveSome(m_socket, m_inbound, kReadChunk);
  }
  if (result == net::Io::kClosed) OnHangUp();
}

void CPeerLink::Send() {
  if (net::SendSome(m_socket, m_outbound, &m_sent) == net::Io::kClosed) {
    OnHangUp();
    return;
  }
  if (m_sent == m_outbound.size()) {
    m_outbound.clear();
    m_sent = 0;
  } else if (m_sent > kReadChunk) {
    // The sent part is cut off only beyond 16384 bytes, which saves moving the remainder after
    // each partial send.
    m_outbound.erase(m_outbound.begin(), m_outbound.begin() + static_cast<long>(m_sent));
    m_sent = 0;
  }
}

void CPeerLink::FlushBefore(net::Clock::time_point deadline) {
  if (m_open && WantsToSend())
    net::SendBefore(m_socket, m_outbound.data() + m_sent, m_outbound.size() - m_sent, deadline);
}

void CPeerLink::Queue(const BYTE* data, size_t size) {
  // Only unsent bytes count: 1,040,000 held, 10,000 of them sent, plus 18,576 new make 1,048,576,
  // which just fits.
  if (m_outbound.size() - m_sent + size > kMaxOutbound) {
    net::LogNetwork("%s stopped reading; link dropped", m_remote.c_str());
    Close();
    return;
  }
  m_outbound.insert(m_outbound.end(), data, data + size);
}

bool CPeerLink::TakeHello(std::vector<BYTE>* hello) {
  if (m_inbound.size() < wire::kHelloBytes) return false;
  if (m_inbound.size() > wire::kHelloBytes) {
    net::LogStranger("%s sent more than a hello; dropped", m_remote.c_str());
    CloseForMisbehaving();
    return false;
  }
  hello->swap(m_inbound);
  // The swap brought in the caller's old bytes, which must not be read as a message.
  m_inbound.clear();
  return true;
}

bool CPeerLink::TakeMessage(std::vector<BYTE>* message) {
  if (m_inbound.size() < wire::kFrameHeaderBytes) return false;
  if (m_state == State::kGuest && m_guestHeard) {
    net::LogStranger("%s, guest %u, said more before it was seated; dropped", m_remote.c_str(), m_player);
    m_inbound.clear();
    CloseForMisbehaving();
    return false;
  }
  uint32_t length = wire::ReadFrameLength(m_inbound.data());
  // Checked before the body is awaited, so an oversized message is never gathered.
  if (length > kDPlay8MaxMessageBytes) {
    (m_state == State::kJoined ? net::LogNetwork : net::LogStranger)("%s sent a message of %u bytes; dropped",
                                                                      m_remote.c_str(), length);
    m_inbound.clear();
    CloseForMisbehaving();
    return false;
  }
  // A partial message stays buffered for a later call; a length of 0 yields an empty message.
  if (m_inbound.size() < wire::kFrameHeaderBytes + length) return false;
  auto begin = m_inbound.begin() + wire::kFrameHeaderBytes;
  message->assign(begin, begin + length);
  m_inbound.erase(m_inbound.begin(), begin + length);
  if (m_state == State::kGuest) m_guestHeard = true;
  // What is left arrived with this message at the latest.
  m_inboundSince = net::Clock::now();
  return true;
}

bool CPeerLink::HoldsMessage() const {
  // Follows the tests in TakeMessage without taking anything; an oversized length counts, so that
  // PollTimeout returns 0 and the link is closed promptly.
  if (!CarriesMessages() || m_inbound.size() < wire::kFrameHeaderBytes) return false;
  const uint32_t length = wire::ReadFrameLength(m_inbound.data());
  return length > kDPlay8MaxMessageBytes || m_inbound.size() >= wire::kFrameHeaderBytes + length;
}

net::Clock::time_point CPeerLink::GetStallDeadline() const { return m_inboundSince + kStallTime; }

bool CPeerLink::IsStalled(net::Clock::time_point now) const {
  return m_open && AwaitsRestOfMessage() && now >= GetStallDeadline();
}

void CPeerLink::Close() { m_open = false; }

void CPeerLink::OnHangUp() {
  m_hungUp = true;
  Close();
}

void CPeerLink::CloseForMisbehaving() {
  // NoteClosed reads this flag to count a strike against the address.
  m_misbehaved = true;
  Close();
}
