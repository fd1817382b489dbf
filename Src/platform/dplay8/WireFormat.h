#pragma once
// What peers say on the wire, all little-endian. Over UDP: a search request and a host's
// answer. Over TCP: the joining peer's hello, the host's welcome (or refusal), then messages,
// each a 32-bit length and that many bytes.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/dplay8/DPlay8.h"

namespace wire {

constexpr size_t kFrameHeaderBytes = 4;
constexpr size_t kMaxSessionNameUnits = 255;
constexpr size_t kHelloBytes = 20;
constexpr size_t kWelcomeBytes = 40;

struct EnumRequest {
  GUID application;  // all zero asks every application
  uint64_t token;    // echoed in the answer, so the asker can time it
};

struct EnumResponse {
  GUID application;
  GUID instance;
  uint64_t token;
  DWORD flags;
  DWORD maxPlayers;
  DWORD currentPlayers;
  uint16_t port;  // where the host takes connections
  std::u16string sessionName;
};

struct Hello {
  GUID application;
};

struct Welcome {
  HRESULT result;  // S_OK, or why the host refused
  DPNID host;
  DPNID joiner;
  GUID instance;
  DWORD flags;
  DWORD maxPlayers;
};

std::vector<BYTE> Encode(const EnumRequest& request);
std::vector<BYTE> Encode(const EnumResponse& response);
std::vector<BYTE> Encode(const Hello& hello);
std::vector<BYTE> Encode(const Welcome& welcome);

// False for anything that is not exactly such a record.
bool Decode(const BYTE* data, size_t size, EnumRequest* request);
bool Decode(const BYTE* data, size_t size, EnumResponse* response);
bool Decode(const BYTE* data, size_t size, Hello* hello);
bool Decode(const BYTE* data, size_t size, Welcome* welcome);

void AppendFrame(std::vector<BYTE>& out, const BYTE* data, size_t size);
uint32_t ReadFrameLength(const BYTE* header);

}  // namespace wire
