#pragma once
// The label fonts in the browser: the bundled Latin (regular and bold) and CJK files, read once
// from the page's packaged files and drawn with stb_truetype. The CJK file is cut down at build
// time to the characters the game's texts use.
#include "platform/gl/font_source.h"

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

struct stbtt_fontinfo;

namespace ts {

struct FontBytes;   // one file's bytes and stb_truetype's view of them

class StbSizedFont : public SizedFont {
public:
    StbSizedFont(const FontBytes& face, int pixelSize, bool synthesizeBold);
    FontMetrics Metrics() const override { return metrics_; }
    int Width(const std::string& utf8) const override;
    bool Draw(const std::string& utf8, std::vector<uint8_t>& coverage, int& width, int& height) const override;

private:
    const FontBytes& face_;
    float scale_;
    bool bold_;                          // drawn twice, one pixel apart, where there is no bold file
    FontMetrics metrics_;
    mutable std::vector<uint8_t> glyph_;
};

class StbFontSet : public FontSource {
public:
    // The folder holding latin.ttf, latin-bold.ttf and cjk.ttf.
    explicit StbFontSet(std::string folder);
    ~StbFontSet() override;

    bool Open(std::string& error) override;
    FontFace FaceFor(char32_t cp) const override;
    const SizedFont* Sized(FontFace face, int pixelSize, bool bold, bool italic) override;
    size_t OpenCount() const override { return sized_.size(); }
    void CloseSizes() override { sized_.clear(); }
    bool Provides(FontFace face, char32_t cp) const;
    bool HasCjk() const { return static_cast<bool>(cjk_); }

private:
    std::string folder_;
    std::unique_ptr<FontBytes> latin_, latinBold_, cjk_;
    std::map<std::tuple<int, int, bool>, std::unique_ptr<StbSizedFont>> sized_;
};

}  // namespace ts
