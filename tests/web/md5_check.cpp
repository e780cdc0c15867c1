// The web build's MD5 (gnulib) under node against the RFC 1321 suite the desktop's tests use, in
// each of Md5Hex's forms, and a long text fed in parts; prints each failure, exits 1 on any.
#include "checksums/md5_hex.h"
#include "checksums/md5_suite.h"

#include <cstdio>
#include <string>

int main() {
    using namespace ts;
    int failures = 0;
    auto expect = [&](std::string_view got, const char* want, const std::string& what) {
        if (got == want) return;
        std::printf("FAIL %s: %.*s, not %s\n", what.c_str(), static_cast<int>(got.size()), got.data(), want);
        ++failures;
    };
    Md5Hasher hasher;
    Md5HexBuffer buffer;
    for (int round = 0; round < 2; ++round)   // a reused context gives the same digests
        for (const Rfc1321Case& c : kSuite) {
            const std::string name = std::string("\"") + c.text + "\"";
            expect(Md5Hex(c.text), c.digest, name);
            expect(Md5Hex(c.text, buffer), c.digest, name + " into a buffer");
            expect(hasher.Hex(c.text), c.digest, name + " by one hasher");
        }
    expect(Md5Hex(std::string_view("\0", 1)), "93b885adfe0da089cdf634904fd59f71", "one zero byte");
    // Parts joined across the 64-byte blocks give the digest of the whole.
    const std::string whole(1000, 'q');
    char parts[kMd5HexLength];
    Md5HexInto({std::string_view(whole).substr(0, 63), std::string_view(whole).substr(63, 2), std::string_view(whole).substr(65)}, parts);
    expect(std::string_view(parts, kMd5HexLength), Md5Hex(whole).c_str(), "a text in parts");
    std::printf("%s\n", failures ? "md5: failures" : "md5: the RFC 1321 suite passes");
    return failures ? 1 : 0;
}
