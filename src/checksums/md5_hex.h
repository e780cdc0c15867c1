#pragma once
// MD5 (RFC 1321) of a text as 32 lower-case hex digits: the level-file checksum and the room
// service tags. The digest comes from libcrypto (gnulib's md5.c in the browser, which has no
// libcrypto); one context is kept and reinitialised per text.
#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

namespace ts {

inline constexpr size_t kMd5HexLength = 32;
// 32 hex digits and a terminating zero, so the digest can also be read as a C string.
using Md5HexBuffer = std::array<char, kMd5HexLength + 1>;

class Md5Hasher {
public:
    Md5Hasher();
    ~Md5Hasher();
    Md5Hasher(const Md5Hasher&) = delete;
    Md5Hasher& operator=(const Md5Hasher&) = delete;

    std::string Hex(std::string_view text);   // 32 lower-case hex digits of MD5(text bytes)
    // The same digits into the caller's buffer, without allocating; the view points into `out`.
    std::string_view Hex(std::string_view text, Md5HexBuffer& out);
    // The digest of the parts joined, written into out without building the joined text.
    void HexInto(std::initializer_list<std::string_view> parts, char (&out)[kMd5HexLength]);

private:
    static void ToHex(const unsigned char* digest, char (&out)[kMd5HexLength]);   // 16 bytes in
    struct State;                  // the implementation's context
    State* state_;
};

// Md5Hasher().Hex(text), with one hasher per thread kept between calls.
std::string Md5Hex(std::string_view text);
std::string_view Md5Hex(std::string_view text, Md5HexBuffer& out);
// Md5Hex of the parts joined, into out; allocates nothing.
void Md5HexInto(std::initializer_list<std::string_view> parts, char (&out)[kMd5HexLength]);

}  // namespace ts
