/*
 * Writes the phone's tagged request and checks it on the service's side. Both directions compute
 * the tag with ComputeTag over the nonce and payload exactly as they stand in the datagram, so a
 * change to either text's format must be made on both sides. Verification runs from the size check
 * to the tag and splits the payload after the tag has matched. The first check that fails decides
 * the reported fault.
 */
#include "twoplayer/wire/service_request.h"

#include "text/utf8.h"
#include "checksums/md5_hex.h"
#include "twoplayer/wire/endpoint_text.h"
#include "twoplayer/wire/wire_fields.h"
#include "twoplayer/wire/wire_numbers.h"

#include <openssl/crypto.h>

#include <charconv>

namespace ts {
namespace {

// Hashes twice: the 32 hex digits of the first pass go into the second between the secret and the
// nonce. The result has no terminating zero, and callers use just its first kTagLength characters.
void ComputeTag(const WireKeys& keys, std::string_view nonce, std::string_view payload, char (&tag)[32]) {
    char inner[32];
    Md5HexInto({keys.Secret(), nonce, payload}, inner);
    Md5HexInto({keys.Secret(), std::string_view(inner, sizeof inner), nonce, payload}, tag);
}

std::optional<ServiceRequest> Fail(RequestFault* fault, RequestFault why) {
    if (fault) *fault = why;
    return std::nullopt;
}

}  // namespace

std::string ServiceRequestPayload(const ServiceRequestFields& f) {
    std::string payload;
    // The 16 spare bytes hold the mode, the port and three separators: 1 + 5 + 3 = 9 for valid
    // values.
    payload.reserve(f.address.size() + f.body.size() + 16);
    AppendInt(payload, f.matchMode);
    payload.append("&").append(f.address).append("&");
    AppendInt(payload, f.port);
    payload.append("&").append(f.body);
    return payload;
}

std::optional<std::string> BuildServiceRequest(const WireKeys& keys, const ServiceRequestFields& fields, int nonce) {
    // This range also guarantees three digits, so to_chars below fills nonceText exactly and its
    // result needs no check.
    if (nonce < kMinNonce || nonce > kMaxNonce) return std::nullopt;
    // The field values are not checked here. A mode of 2, for instance, still gets a matching tag,
    // and the service then answers with the Payload fault.
    const std::string payload = ServiceRequestPayload(fields);
    if (kTagLength + kNonceLength + payload.size() > kMaxDatagram) return std::nullopt;
    char nonceText[kNonceLength];
    std::to_chars(nonceText, nonceText + kNonceLength, nonce);
    const std::string_view nonceView(nonceText, kNonceLength);
    char tag[32];
    ComputeTag(keys, nonceView, payload, tag);
    std::string datagram;
    datagram.reserve(kTagLength + kNonceLength + payload.size());
    datagram.append(tag, kTagLength).append(nonceView).append(payload);
    return datagram;
}

std::string_view RequestFaultText(RequestFault fault) {
    switch (fault) {
        case RequestFault::None: return "ok";
        case RequestFault::Size: return "request too short or too long";
        case RequestFault::Encoding: return "request is not UTF-8 text";
        case RequestFault::Nonce: return "nonce is not a number from 100 to 998";
        case RequestFault::Tag: return "tag does not match";
        case RequestFault::Payload: return "payload is not mode&address&port&body";
    }
    return "unknown";
}

std::optional<ServiceRequest> VerifyServiceRequest(const WireKeys& keys, std::string_view datagram, RequestFault* fault) {
    // Cleared first, so a variable reused between calls does not keep an earlier fault.
    if (fault) *fault = RequestFault::None;
    // The shortest payload is "0&1.2.3.4&1&000".
    if (datagram.size() < kTagLength + kNonceLength + 15 || datagram.size() > kMaxDatagram)
        return Fail(fault, RequestFault::Size);
    if (!IsValidUtf8(datagram)) return Fail(fault, RequestFault::Encoding);
    const std::string_view tag = datagram.substr(0, kTagLength);
    const std::string_view nonceText = datagram.substr(kTagLength, kNonceLength);
    const std::string_view payload = datagram.substr(kTagLength + kNonceLength);
    // The field is three characters wide, so "099" reads as 99 and is refused, as is "999".
    const auto nonce = ParseInt(nonceText, kMinNonce, kMaxNonce);
    if (!nonce || nonceText[0] == '-') return Fail(fault, RequestFault::Nonce);
    char expected[32];
    ComputeTag(keys, nonceText, payload, expected);
    // Constant time, so the reply delay tells a forger nothing about how much of a tag was right.
    if (CRYPTO_memcmp(expected, tag.data(), kTagLength) != 0) return Fail(fault, RequestFault::Tag);

    const auto fields = SplitLeading<4>(payload, '&');
    if (!fields) return Fail(fault, RequestFault::Payload);
    const auto mode = ParseInt((*fields)[0], 0, 1);
    const auto address = ParseIPv4((*fields)[1]);
    const auto port = ParsePort((*fields)[2]);
    const std::string_view body = (*fields)[3];
    // The length test on the mode refuses other spellings such as "01" or "-0", which ParseInt
    // reads as 1 and 0.
    if (!mode || (*fields)[0].size() != 1 || !address || !port || body.size() < 3) return Fail(fault, RequestFault::Payload);
    return ServiceRequest{*nonce, *mode, {*address, static_cast<uint16_t>(*port)}, body};
}

}  // namespace ts
