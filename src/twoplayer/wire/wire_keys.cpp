/*
 * Chooses the secret for this run, from the build settings or from the first line of a file; the
 * hash seed comes from the settings either way. FirstLine cuts out the line and LoadWireKeys
 * checks it, stopping at the first problem. error is written only on failure.
 */
#include "twoplayer/wire/wire_keys.h"

#include "text/utf8.h"

#include <fstream>

namespace ts {
namespace {

// First line of the file, without its line end; at most a few KiB are read.
std::optional<std::string> FirstLine(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    char buffer[4096];
    in.read(buffer, sizeof buffer);
    // A file shorter than the buffer sets the eof and fail bits, so bad() alone marks a real read
    // error.
    if (in.bad()) return std::nullopt;
    std::string text(buffer, static_cast<size_t>(in.gcount()));
    const size_t end = text.find('\n');
    // Without a line end in the first 4096 bytes the text stays far above kMaxSecretLength and is
    // refused later, not silently cut.
    if (end != std::string::npos) text.resize(end);
    if (!text.empty() && text.back() == '\r') text.pop_back();
    return text;
}

}  // namespace

std::optional<WireKeys> LoadWireKeys(const BuildSettings& settings, const std::string& secretFile,
                                     std::string& error) {
    if (secretFile.empty()) return WireKeys::FromSettings(settings);
    auto secret = FirstLine(secretFile);
    if (!secret) {
        error = "cannot read secret file " + secretFile;
        return std::nullopt;
    }
    if (secret->empty()) {
        error = "secret file " + secretFile + ": the first line is empty";
        return std::nullopt;
    }
    if (secret->size() > kMaxSecretLength) {
        error = "secret file " + secretFile + ": the first line is longer than " + std::to_string(kMaxSecretLength) + " bytes";
        return std::nullopt;
    }
    if (!IsValidUtf8(*secret)) {
        error = "secret file " + secretFile + ": the first line is not UTF-8 text";
        return std::nullopt;
    }
    return WireKeys(std::move(*secret), settings.hashSeed);
}

}  // namespace ts
