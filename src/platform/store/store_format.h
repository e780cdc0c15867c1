#pragma once
// The text form of the key-value store file: a header with the format version, one escaped
// record per line, and a trailer with the record count and an FNV-1a 64 checksum of everything
// before it, so a truncated, zero-filled or garbled file is told apart from a good one.
//
//   TAPSPHERE-STORE<TAB>1
//   i<TAB>COINS<TAB>120            i int, f float, s text; key and value escaped
//   s<TAB>P2PUserName<TAB>a\tb
//   END<TAB>2<TAB>89ab01cd23ef4567
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace ts {

using StoreValue = std::variant<int, float, std::string>;
using StoreValues = std::map<std::string, StoreValue, std::less<>>;

inline constexpr int kStoreFormatVersion = 1;

uint64_t Fnv1a64(std::string_view bytes);                            // 64-bit FNV-1a
std::string EscapeStoreField(std::string_view raw);                   // \\ \t \n \r \0 \xHH; other bytes as they are
std::optional<std::string> UnescapeStoreField(std::string_view text); // nullopt on a broken escape
std::string FormatStoreValue(const StoreValue& value);                // ints and floats locale-free, floats shortest round-trip
std::string EncodeStore(const StoreValues& values);                   // the whole file
std::optional<StoreValues> DecodeStore(std::string_view file);        // nullopt unless every check passes

}  // namespace ts
