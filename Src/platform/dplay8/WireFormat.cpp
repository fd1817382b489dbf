#include "platform/dplay8/WireFormat.h"

#include <algorithm>
#include <cstring>

namespace wire {
namespace {

const char kEnumRequestTag[4] = {'Q', 'N', 'S', '1'};
const char kEnumResponseTag[4] = {'Q', 'N', 'A', '1'};
const char kHelloTag[4] = {'Q', 'N', 'H', '1'};
const char kWelcomeTag[4] = {'Q', 'N', 'W', '1'};

class Writer {
 public:
  explicit Writer(const char (&tag)[4]) { m_bytes.assign(tag, tag + 4); }
  void U16(uint16_t v) { Little(v, 2); }
  void U32(uint32_t v) { Little(v, 4); }
  void U64(uint64_t v) { Little(v, 8); }
  void Guid(const GUID& g) {
    U32(g.Data1);
    U16(g.Data2);
    U16(g.Data3);
    m_bytes.insert(m_bytes.end(), g.Data4, g.Data4 + 8);
  }
  std::vector<BYTE> Take() { return std::move(m_bytes); }

 private:
  void Little(uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) m_bytes.push_back(static_cast<BYTE>(v >> (8 * i)));
  }
  std::vector<BYTE> m_bytes;
};

// Reads past the end set the failed flag and give zeros.
class Reader {
 public:
  Reader(const BYTE* data, size_t size, const char (&tag)[4]) : m_data(data), m_size(size) {
    m_ok = data && size >= 4 && memcmp(data, tag, 4) == 0;
    m_at = 4;
  }
  uint16_t U16() { return static_cast<uint16_t>(Little(2)); }
  uint32_t U32() { return static_cast<uint32_t>(Little(4)); }
  uint64_t U64() { return Little(8); }
  GUID Guid() {
    GUID g{};
    g.Data1 = U32();
    g.Data2 = U16();
    g.Data3 = U16();
    for (BYTE& b : g.Data4) b = static_cast<BYTE>(Little(1));
    return g;
  }
  // True when every read fitted and nothing is left over.
  bool Done() const { return m_ok && m_at == m_size; }
  size_t Left() const { return m_ok ? m_size - m_at : 0; }

 private:
  uint64_t Little(int bytes) {
    if (!m_ok || m_size - m_at < static_cast<size_t>(bytes)) {
      m_ok = false;
      return 0;
    }
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(m_data[m_at + i]) << (8 * i);
    m_at += bytes;
    return v;
  }
  const BYTE* m_data;
  size_t m_size;
  size_t m_at;
  bool m_ok;
};

}  // namespace

std::vector<BYTE> Encode(const EnumRequest& request) {
  Writer w(kEnumRequestTag);
  w.Guid(request.application);
  w.U64(request.token);
  return w.Take();
}

std::vector<BYTE> Encode(const EnumResponse& response) {
  Writer w(kEnumResponseTag);
  w.Guid(response.application);
  w.Guid(response.instance);
  w.U64(response.token);
  w.U32(response.flags);
  w.U32(response.maxPlayers);
  w.U32(response.currentPlayers);
  w.U16(response.port);
  size_t units = std::min(response.sessionName.size(), kMaxSessionNameUnits);
  w.U16(static_cast<uint16_t>(units));
  for (size_t i = 0; i < units; ++i) w.U16(response.sessionName[i]);
  return w.Take();
}

std::vector<BYTE> Encode(const Hello& hello) {
  Writer w(kHelloTag);
  w.Guid(hello.application);
  return w.Take();
}

std::vector<BYTE> Encode(const Welcome& welcome) {
  Writer w(kWelcomeTag);
  w.U32(static_cast<uint32_t>(welcome.result));
  w.U32(welcome.host);
  w.U32(welcome.joiner);
  w.Guid(welcome.instance);
  w.U32(welcome.flags);
  w.U32(welcome.maxPlayers);
  return w.Take();
}

bool Decode(const BYTE* data, size_t size, EnumRequest* request) {
  Reader r(data, size, kEnumRequestTag);
  request->application = r.Guid();
  request->token = r.U64();
  return r.Done();
}

bool Decode(const BYTE* data, size_t size, EnumResponse* response) {
  Reader r(data, size, kEnumResponseTag);
  response->application = r.Guid();
  response->instance = r.Guid();
  response->token = r.U64();
  response->flags = r.U32();
  response->maxPlayers = r.U32();
  response->currentPlayers = r.U32();
  response->port = r.U16();
  size_t units = r.U16();
  if (units > kMaxSessionNameUnits || r.Left() != units * 2) return false;
  response->sessionName.resize(units);
  for (char16_t& unit : response->sessionName) unit = r.U16();
  return r.Done();
}

bool Decode(const BYTE* data, size_t size, Hello* hello) {
  Reader r(data, size, kHelloTag);
  hello->application = r.Guid();
  return r.Done();
}

bool Decode(const BYTE* data, size_t size, Welcome* welcome) {
  Reader r(data, size, kWelcomeTag);
  welcome->result = static_cast<HRESULT>(r.U32());
  welcome->host = r.U32();
  welcome->joiner = r.U32();
  welcome->instance = r.Guid();
  welcome->flags = r.U32();
  welcome->maxPlayers = r.U32();
  return r.Done();
}

void AppendFrame(std::vector<BYTE>& out, const BYTE* data, size_t size) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(size >> (8 * i)));
  out.insert(out.end(), data, data + size);
}

uint32_t ReadFrameLength(const BYTE* header) {
  return static_cast<uint32_t>(header[0]) | static_cast<uint32_t>(header[1]) << 8 |
         static_cast<uint32_t>(header[2]) << 16 | static_cast<uint32_t>(header[3]) << 24;
}

}  // namespace wire
