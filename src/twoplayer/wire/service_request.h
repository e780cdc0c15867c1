#pragma once
// The tagged request a phone sends the room service:
//   tag (29) + nonce (3 digits) + matchMode "&" address "&" port "&" body
// with inner = Md5Hex(secret + nonce + payload) and tag = Md5Hex(secret + inner + nonce + payload)
// cut to 29 characters. The service recomputes the tag; nothing unverified is read further.
#include "platform/net/endpoint.h"
#include "twoplayer/wire/wire_keys.h"

#include <optional>
#include <string>
#include <string_view>

namespace ts {

inline constexpr size_t kTagLength = 29;
inline constexpr size_t kNonceLength = 3;
inline constexpr int kMinNonce = 100, kMaxNonce = 998;

// Request bodies.
namespace request_body {
inline constexpr std::string_view kSearch = "000";        // looking for (or still waiting for) an opponent
inline constexpr std::string_view kSearchAck = "001A";    // acknowledges "001"
inline constexpr std::string_view kCreateRoom = "100";
inline constexpr std::string_view kRoomAck = "101A";      // acknowledges the service's "100"
inline constexpr std::string_view kJoinRoom = "110";      // followed by the room id
}  // namespace request_body

struct ServiceRequestFields {
    int matchMode = 0;            // 0 quick match, 1 room play
    std::string_view address;     // the phone's own address as it reports it
    int port = 0;                 // the phone's own two-player port
    std::string_view body;
};

// The datagram; nullopt when the nonce is outside 100..998 or it would exceed kMaxDatagram.
std::optional<std::string> BuildServiceRequest(const WireKeys& keys, const ServiceRequestFields& fields, int nonce);
// The payload text alone: matchMode&address&port&body.
std::string ServiceRequestPayload(const ServiceRequestFields& fields);

// A verified request. The views point into the datagram it was read from.
struct ServiceRequest {
    int nonce = 0;
    int matchMode = 0;            // 0 or 1
    Endpoint reported;            // the address and port the phone says it has
    std::string_view body;        // at least three characters: code and what follows
};

enum class RequestFault { None, Size, Encoding, Nonce, Tag, Payload };
std::string_view RequestFaultText(RequestFault fault);   // one line for logs and the tool

// Checks size, encoding, nonce and tag (constant-time), then the payload fields.
std::optional<ServiceRequest> VerifyServiceRequest(const WireKeys& keys, std::string_view datagram,
                                                   RequestFault* fault = nullptr);

}  // namespace ts
