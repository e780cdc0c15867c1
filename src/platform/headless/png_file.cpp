// Writing captures as small uncompressed PNG files.
#include "platform/headless/png_file.h"

#include <array>

namespace ts {
namespace {

// The value is complemented on entry and on return, so a finished result passed back as crc
// continues the sum over the next bytes. The table is built once, on the first call.
uint32_t Crc32(const uint8_t* data, size_t n, uint32_t crc = 0) {
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) crc = table[(crc ^ data[i]) & 255] ^ (crc >> 8);
    return ~crc;
}

// Most significant byte first, as PNG and the zlib checksum want: 0x01020304 is appended as 01 02
// 03 04.
void Put32(std::string& s, uint32_t v) {
    for (int i = 3; i >= 0; --i) s.push_back(static_cast<char>((v >> (i * 8)) & 255));
}

// The length counts the body alone, but the CRC covers type and body, so the two are joined before
// it is taken.
void Chunk(std::string& out, const char* type, const std::string& body) {
    Put32(out, static_cast<uint32_t>(body.size()));
    std::string typed(type, 4);
    typed += body;
    out += typed;
    Put32(out, Crc32(reinterpret_cast<const uint8_t*>(typed.data()), typed.size()));
}

}  // namespace

std::string EncodePng(int width, int height, const std::vector<uint8_t>& rgba) {
    // A negative size counts as zero, so the cast cannot turn it into a huge one.
    const size_t w = static_cast<size_t>(width > 0 ? width : 0), h = static_cast<size_t>(height > 0 ? height : 0);
    std::string raw;
    raw.reserve(h * (w * 4 + 1));
    for (size_t y = 0; y < h; ++y) {
        raw.push_back(0);   // no filter
        const size_t row = h - 1 - y;   // PNG rows run top to bottom
        for (size_t x = 0; x < w * 4; ++x) {
            // Pixels missing from a short buffer become zero bytes, and the read never passes its
            // end.
            const size_t i = row * w * 4 + x;
            raw.push_back(static_cast<char>(i < rgba.size() ? rgba[i] : 0));
        }
    }
    // zlib stream of stored blocks
    std::string z = {'\x78', '\x01'};
    size_t pos = 0;
    // The body runs at least once, so an empty image still gets its final block, of length 0.
    do {
        // A stored block's length has 16 bits: 70000 bytes make blocks of 65535 and 4465, and only
        // the second is marked last.
        const size_t n = std::min<size_t>(65535, raw.size() - pos);
        const bool last = pos + n == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<char>(n & 255));
        z.push_back(static_cast<char>(n >> 8));
        z.push_back(static_cast<char>(~n & 255));
        z.push_back(static_cast<char>((~n >> 8) & 255));
        z.append(raw, pos, n);
        pos += n;
    } while (pos < raw.size());
    // Adler-32 of the uncompressed bytes; reducing at each step keeps both sums within 16 bits for
    // the packing below.
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    Put32(z, (b << 16) | a);

    std::string out = "\x89PNG\r\n\x1a\n";
    std::string ihdr;
    Put32(ihdr, static_cast<uint32_t>(w));
    Put32(ihdr, static_cast<uint32_t>(h));
    // The explicit length keeps the zero bytes, at which a plain C string would end.
    ihdr += std::string("\x08\x06\x00\x00\x00", 5);   // 8-bit RGBA
    Chunk(out, "IHDR", ihdr);
    Chunk(out, "IDAT", z);
    Chunk(out, "IEND", "");
    return out;
}

bool WritePng(FileSystem& files, const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    return files.WriteAll(path, EncodePng(width, height, rgba));
}

}  // namespace ts
