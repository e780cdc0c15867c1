#pragma once
// The two keys of the two-player wire: the shared secret (service tags, peer check codes) and the
// build's hash seed. The secret is the build's value unless a secret file replaces it; it is
// never logged, printed or put in an error message.
#include "build_settings/build_settings.h"
#include "checksums/xx_hash32.h"

#include <cstddef>
#include <optional>
#include <string>

namespace ts {

inline constexpr size_t kMaxSecretLength = 256;

class WireKeys {
public:
    WireKeys(std::string secret, uint32_t hashSeed) : secret_(std::move(secret)), hash_(hashSeed) {}
    static WireKeys FromSettings(const BuildSettings& settings) {
        return WireKeys(settings.sharedSecret, settings.hashSeed);
    }

    const std::string& Secret() const { return secret_; }
    const XxHash32& Hash() const { return hash_; }

private:
    std::string secret_;
    XxHash32 hash_;
};

// The keys of this run: the first line of secretFile (when not empty), else the build's secret.
// nullopt and a one-line reason (naming the file, never its content) when the file is unusable.
std::optional<WireKeys> LoadWireKeys(const BuildSettings& settings, const std::string& secretFile,
                                     std::string& error);

}  // namespace ts
