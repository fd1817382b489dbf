// What a peer sends: the session search records, hello and welcome, frame lengths, and text
// lines handed to the game's network peer as the transport delivers them.
#include "FuzzSupport.h"
#include "frontend/CNetworkPeer.h"
#include "platform/dplay8/WireFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  wire::EnumRequest request;
  wire::EnumResponse response;
  wire::Hello hello;
  wire::Welcome welcome;
  wire::Decode(data, size, &request);
  wire::Decode(data, size, &response);
  wire::Decode(data, size, &hello);
  wire::Decode(data, size, &welcome);
  if (size >= wire::kFrameHeaderBytes) wire::ReadFrameLength(data);

  static CNetworkPeer peer;
  std::vector<BYTE> message(data, data + size);
  DPNMSG_RECEIVE received{sizeof(DPNMSG_RECEIVE), 2, message.data(), DWORD(message.size())};
  DirectPlayMessageHandler(&peer, DPN_MSGID_RECEIVE, &received);
  NetworkMessage line;
  while (peer.TakeMessage(&line)) {
  }
  return 0;
}
