// The peer's network thread: it polls the wake signal, the listener, the search ports and
// every link, does their I/O under the lock, and calls the handler without it.
#include "platform/dplay8/DirectPlay8Peer.h"

#include <arpa/inet.h>
#include <poll.h>

#include <algorithm>

namespace {

// With nothing due sooner, the loop still comes round once in this many milliseconds.
constexpr int kIdlePollMs = 1000;
// Bounds what one pass reads from a search port, so that a flood there does not starve the links;
// the rest stays in the socket and makes the next poll return.
constexpr int kDatagramsPerTurn = 64;

bool IsNull(const GUID& g) { return g == GUID{}; }

}  // namespace

// The raw pointers in polledLinks stay good through a pass: new links only append to m_links, and
// closed ones are erased by DropClosedLinks at the top of the next.
void CDirectPlay8Peer::Run() {
  std::vector<pollfd> ready;
  std::vector<CPeerLink*> polledLinks;
  for (;;) {
    int searchFd;
    int timeout;
    {
      std::lock_guard<std::mutex> lock(m_lock);
      m_retired.clear();
      // Runs before the poll set is built, so no closed link is polled and the events it posts go
      // out before the wait.
      DropClosedLinks();
      if (m_stop) return;
      // These four slots are fixed and the links follow from index 4, so polledLinks[i] belongs to
      // ready[4 + i].
      ready.assign({pollfd{m_wake.Fd(), POLLIN, 0}, pollfd{m_listener.Fd(), POLLIN, 0},
                    pollfd{m_searchPort.Fd(), POLLIN, 0},
                    pollfd{m_search.socket.Fd(), POLLIN, 0}});
      // The search may be replaced while the lock is free; what poll reports then concerns the old
      // socket, which the comparison below detects.
      searchFd = m_search.socket.Fd();
      polledLinks.clear();
      for (auto& link : m_links) {
        // POLLOUT is asked for only while bytes are queued, since an idle socket is nearly always
        // writable and would end every wait at once.
        short events = POLLIN | (link->WantsToSend() ? POLLOUT : 0);
        ready.push_back(pollfd{link->GetSocket().Fd(), events, 0});
        polledLinks.push_back(link.get());
      }
      timeout = PollTimeout();
    }
    // Events posted before the wait are delivered first, so none waits for traffic.
    DeliverEvents();
    poll(ready.data(), ready.size(), timeout);
    {
      std::lock_guard<std::mutex> lock(m_lock);
      // Cleared before the work below, so a signal raised later ends the next wait.
      if (ready[0].revents) net::ClearSignal(m_wake);
      if (ready[1].revents) AcceptJoiners();
      if (ready[2].revents) AnswerSearches();
      if (ready[3].revents && searchFd == m_search.socket.Fd()) CollectAnswers();
      // Links are served after a timeout too, with no bits set, because stalls and messages
      // already buffered need no new traffic. Links accepted in this pass wait for the next.
      for (size_t i = 0; i < polledLinks.size(); ++i)
        ServeLink(*polledLinks[i], ready[4 + i].revents);
    }
    net::WriteLeftOutCount();
    DeliverEvents();
    std::lock_guard<std::mutex> lock(m_lock);
    // The handler has just run, so a guest it seated is no longer waiting. Links closed here are
    // removed at the top of the next pass.
    m_admission.ExpireWaiting(m_links, net::Clock::now());
  }
}

// Starts from the idle time and lets each deadline only shorten it, so the earliest one wins.
int CDirectPlay8Peer::PollTimeout() const {
  auto now = net::Clock::now();
  // The count of log lines left out goes out when its second ends, traffic or none.
  const auto countDue = net::LeftOutCountDue();
  int timeout = kIdlePollMs;
  // max() means that no count is pending; its distance from now would not fit the int below.
  if (countDue != net::Clock::time_point::max()) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(countDue - now);
    timeout = std::clamp(static_cast<int>(left.count()) + 1, 0, timeout);
  }
  auto wakeBy = [&](net::Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
    // The cast rounds down, so one is added: a deadline 2.7 ms away gives 3, not 2, and the loop
    // does not wake just before it and spin. An overdue one gives 0.
    timeout = std::clamp(static_cast<int>(left.count()) + 1, 0, timeout);
  };
  for (const auto& link : m_links) {
    // A guest's message waits while it is handled; a player's that came with it goes on at once.
    if (link->IsOpen() && link->HoldsMessage()) return 0;
    // A joined link keeps its old handshake deadline, which would soon be past and hold the
    // timeout at 0.
    if (link->GetState() != CPeerLink::State::kJoined) wakeBy(link->GetDeadline());
    if (link->AwaitsRestOfMessage()) wakeBy(link->GetStallDeadline());
  }
  return timeout;
}

void CDirectPlay8Peer::AcceptJoiners() {
  for (;;) {
    sockaddr_in remote{};
    net::Socket socket = net::Accept(m_listener, &remote);
    if (!socket.Valid()) return;
    net::Clock::time_point helloBy;
    const char* why = m_admission.WhyTurnedAway(m_links, remote, net::Clock::now(), &helloBy);
    // Asked only of an address not already turned away, so that a refused connection never pushes
    // out a waiting one.
    if (!why && !MakeWaitingPlace()) why = "too many connections waiting";
    if (why) {
      TurnAway(socket, remote, why);
      continue;
    }
    m_links.push_back(std::make_unique<CPeerLink>(std::move(socket), remote,
                                                  CPeerLink::State::kAwaitingHello, 0));
    // Replaces the five seconds set by the constructor, as helloBy may be the shorter time given
    // to an address beyond its share.
    m_links.back()->SetHelloDeadline(helloBy);
  }
}

// What has arrived is read before a waiting place is made, so that connections taken in one
// burst do not push out a joiner whose hello is there.
bool CDirectPlay8Peer::MakeWaitingPlace() {
  if (!m_admission.IsFull(m_links)) return true;
  for (const auto& link : m_links) {
    if (!link->IsOpen() || link->GetState() != CPeerLink::State::kAwaitingHello) continue;
    link->Receive();
    // A greeted link that joins or closes frees its place, and MakeRoom counts again, so nobody is
    // dropped if that was enough. One that becomes a guest still holds its place.
    Greet(*link);
  }
  return m_admission.MakeRoom(m_links);
}

// The refusal goes out before the hello arrives, so that the joiner can tell a busy host from
// one that is gone.
void CDirectPlay8Peer::TurnAway(net::Socket& socket, const sockaddr_in& remote, const char* why) {
  const std::vector<BYTE> refusal = wire::Encode(wire::Welcome{
      DPNERR_HOSTREJECTEDCONNECTION, m_host, 0, m_session.instance, m_session.flags,
      m_session.maxPlayers});
  // There is one attempt and no link to queue the rest on, so what the socket does not take now is
  // not sent.
  size_t sent = 0;
  net::SendSome(socket, refusal, &sent);
  net::LogStranger("%s turned away: %s", net::ToText(remote).c_str(), why);
}

// Turns a complete hello into a refusal, a guest or a player. An incomplete one leaves the link as
// it is, to be tried again on a later pass.
void CDirectPlay8Peer::Greet(CPeerLink& link) {
  std::vector<BYTE> bytes;
  if (!link.TakeHello(&bytes)) return;
  wire::Hello hello;
  if (!wire::Decode(bytes.data(), bytes.size(), &hello)) {
    net::LogStranger("%s sent no hello; dropped", link.GetRemote().c_str());
    link.CloseForMisbehaving();
    return;
  }
  HRESULT result = S_OK;
  if (!(hello.application == m_session.application)) result = DPNERR_INVALIDAPPLICATION;
  else if (PlayerCount() >= m_session.maxPlayers) result = DPNERR_SESSIONFULL;
  // An id is drawn only for a joiner that is let in; a refusal carries 0.
  DPNID joiner = SUCCEEDED(result) ? NewPlayerId() : 0;
  std::vector<BYTE> welcome = wire::Encode(wire::Welcome{
      result, m_host, joiner, m_session.instance, m_session.flags, m_session.maxPlayers});
  link.Queue(welcome.data(), welcome.size());
  if (FAILED(result)) {
    net::LogStranger("%s refused: %s", link.GetRemote().c_str(),
                     result == DPNERR_SESSIONFULL ? "the session is full" : "another application");
    // The link stays open until ServeLink sees the queued refusal sent, or until its deadline.
    link.Refuse();
    return;
  }
  // A guest gets its id but no CREATE_PLAYER event here; its one message goes to the handler,
  // which decides on the seat.
  if (m_hostSeats) {
    link.Welcome(joiner);
    net::LogStranger("%s said hello; guest %u waits for its seat", link.GetRemote().c_str(), joiner);
    return;
  }
  link.Join(joiner);
  net::LogNetwork("%s joined as player %u%s", link.GetRemote().c_str(), joiner,
                  PlayerCount() >= m_session.maxPlayers ? "; the session is full" : "");
  // Posted before ServeLink takes messages from this link, so the handler hears of the player
  // before its first message.
  Post(Event(DPN_MSGID_CREATE_PLAYER, joiner));
}

void CDirectPlay8Peer::AnswerSearches() {
  std::vector<BYTE> datagram;
  sockaddr_in from{};
  for (int i = 0; i < kDatagramsPerTurn && net::ReceiveDatagram(m_searchPort, datagram, &from);
       ++i) {
    wire::EnumRequest request;
    if (!wire::Decode(datagram.data(), datagram.size(), &request)) {
      net::LogStranger("%s sent %zu bytes that are no search; dropped", net::ToText(from).c_str(),
                       datagram.size());
      continue;
    }
    if (!IsNull(request.application) && !(request.application == m_session.application))
      continue;
    // Checked after the filters, so searches for other applications do not use up the allowance of
    // their address.
    if (!m_admission.MayAnswer(from, net::Clock::now())) continue;
    // The token goes back unchanged, as the searcher reads its search and sending time from it.
    // The port is the one to join, not the one that answers.
    wire::EnumResponse answer{m_session.application, m_session.instance, request.token,
                              m_session.flags, m_session.maxPlayers, PlayerCount(),
                              ntohs(m_hostAddress.sin_port), m_session.name};
    net::SendDatagram(m_searchPort, wire::Encode(answer), from);
  }
}

void CDirectPlay8Peer::CollectAnswers() {
  std::vector<BYTE> datagram;
  sockaddr_in from{};
  for (int i = 0;
       i < kDatagramsPerTurn && net::ReceiveDatagram(m_search.socket, datagram, &from); ++i) {
    Event event(DPN_MSGID_ENUM_HOSTS_RESPONSE);
    if (!wire::Decode(datagram.data(), datagram.size(), &event.answer)) {
      net::LogStranger("%s answered a search with %zu bytes of no answer; dropped",
                       net::ToText(from).c_str(), datagram.size());
      continue;
    }
    // Late answers to an earlier search, and other applications, are no news.
    if ((event.answer.token >> 32) != m_search.generation) continue;
    if (!IsNull(m_search.application) && !(event.answer.application == m_search.application))
      continue;
    event.from = from;
    // The sender's address with the port it announced is where the session can be joined.
    event.from.sin_port = htons(event.answer.port);
    // Kept for DeliverAnswer to compare again, since the search may end while the event is queued.
    event.search = m_search.generation;
    // The token's upper 32 bits name the search and the lower 32 its sending time: sent at 5000
    // and read at 5040 gives 40 ms.
    event.latency = NowMs() - static_cast<uint32_t>(event.answer.token);
    Post(std::move(event));
  }
}

void CDirectPlay8Peer::ServeLink(CPeerLink& link, short ready) {
  if (!link.IsOpen()) return;
  // A hang-up or error is also handled by reading, which takes any last bytes and marks the link
  // closed.
  if (ready & (POLLIN | POLLHUP | POLLERR)) link.Receive();
  if (link.GetState() == CPeerLink::State::kAwaitingHello) Greet(link);
  std::vector<BYTE> message;
  // Openness is not tested here, so whole messages that came before a hang-up are still posted,
  // ahead of the DESTROY_PLAYER event.
  while (link.CarriesMessages() && link.TakeMessage(&message)) {
    const bool guest = link.GetState() == CPeerLink::State::kGuest;
    Post(Event(DPN_MSGID_RECEIVE, link.GetPlayer(), std::move(message)));
    // The handler seats the guest or drops it on this one before more of it is taken.
    if (guest) break;
  }
  // Tried without waiting for POLLOUT, so a welcome queued by Greet can leave in the same pass.
  if (link.IsOpen() && link.WantsToSend()) link.Send();
  if (link.GetState() == CPeerLink::State::kRefused && !link.WantsToSend()) link.Close();
  if (link.IsStalled(net::Clock::now())) {
    net::LogNetwork("%s left a message unfinished; dropped", link.GetRemote().c_str());
    link.CloseForMisbehaving();
  }
}

void CDirectPlay8Peer::DropClosedLinks() {
  for (auto it = m_links.begin(); it != m_links.end();) {
    CPeerLink& link = **it;
    if (link.IsOpen()) {
      ++it;
      continue;
    }
    // Must come before the erase, as it reads from the link how it closed.
    m_admission.NoteClosed(link, net::Clock::now());
    // Only joined links post a departure; a guest or refused connection was never announced as a
    // player.
    if (link.GetState() == CPeerLink::State::kJoined) {
      DPNID gone = link.GetPlayer();
      // A seated joiner is no more than a hello and a word, which a program can repeat at will.
      (m_hostSeats ? net::LogStranger : net::LogNetwork)("%s, player %u, left the session",
                                                         link.GetRemote().c_str(), gone);
      Post(Event(DPN_MSGID_DESTROY_PLAYER, gone));
      if (gone == m_host && (m_session.flags & DPNSESSION_MIGRATE_HOST)) {
        // Each remaining peer names itself host here, after the event for the old host's departure
        // is posted.
        m_host = m_local;
        Post(Event(DPN_MSGID_HOST_MIGRATE, m_local));
      }
    }
    it = m_links.erase(it);
  }
}

// Takes one event per locking, so events the handler causes are delivered in the same call, in
// order, and a stop takes effect between two events.
void CDirectPlay8Peer::DeliverEvents() {
  for (;;) {
    Event event;
    {
      std::lock_guard<std::mutex> lock(m_lock);
      if (m_stop || m_events.empty()) return;
      event = std::move(m_events.front());
      m_events.pop_front();
    }
    Deliver(event);
  }
}

void CDirectPlay8Peer::Deliver(Event& event) {
  switch (event.id) {
    case DPN_MSGID_CREATE_PLAYER: {
      DPNMSG_CREATE_PLAYER message{sizeof message, event.player};
      m_handler(m_context, event.id, &message);
      break;
    }
    case DPN_MSGID_DESTROY_PLAYER: {
      DPNMSG_DESTROY_PLAYER message{sizeof message, event.player};
      m_handler(m_context, event.id, &message);
      break;
    }
    case DPN_MSGID_HOST_MIGRATE: {
      DPNMSG_HOST_MIGRATE message{sizeof message, event.player};
      m_handler(m_context, event.id, &message);
      break;
    }
    case DPN_MSGID_RECEIVE: {
      // The message points into event.data, which lasts only until the handler returns.
      DPNMSG_RECEIVE message{sizeof message, event.player, event.data.data(),
                             static_cast<DWORD>(event.data.size())};
      m_handler(m_context, event.id, &message);
      break;
    }
    case DPN_MSGID_ENUM_HOSTS_RESPONSE:
      DeliverAnswer(event);
      break;
  }
}

void CDirectPlay8Peer::DeliverAnswer(Event& event) {
  void* context;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    // The search that asked has ended: EnumHosts has returned or is about to.
    if (event.search != m_search.generation) return;
    // Set under the same lock as the check above, so that whoever ends the search can see a
    // delivery under way and wait on m_searchIdle.
    m_search.delivering = true;
    context = m_search.context;
  }
  std::u16string name = event.answer.sessionName;
  DPN_APPLICATION_DESC session{sizeof session,
                               event.answer.flags,
                               event.answer.instance,
                               event.answer.application,
                               event.answer.maxPlayers,
                               event.answer.currentPlayers,
                               name.data()};
  IDirectPlay8Address* sender = NewAddress(event.from);
  IDirectPlay8Address* device = NewTcpIpAddress();
  DPNMSG_ENUM_HOSTS_RESPONSE message{sizeof message, sender, device, &session, context,
                                     event.latency};
  m_handler(m_context, event.id, &message);
  // These drop the references made above; a handler that keeps an address needs its own.
  sender->Release();
  device->Release();
  std::lock_guard<std::mutex> lock(m_lock);
  m_search.delivering = false;
  m_searchIdle.notify_all();
}
