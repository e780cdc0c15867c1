// Sharing a text, with or without an image file.
#include "platform/share/share_sheet.h"

namespace ts {

// The first match wins when a name repeats. The pointer leads into extras, so it must not be used
// after that vector changes or the intent is gone.
const std::string* ShareIntent::Extra(const std::string& name) const {
    for (const auto& [key, value] : extras)
        if (key == name) return &value;
    return nullptr;
}

ShareIntent MakeShareIntent(const std::string& text, const std::string& image, const std::string& chooserTitle) {
    ShareIntent intent;
    if (!image.empty()) {
        // The scheme is prepended unconditionally, so image must be a bare path.
        intent.extras.emplace_back("EXTRA_STREAM", "file://" + image);
        intent.type = "image/png";
    } else {
        intent.type = "text/plain";
    }
    intent.extras.emplace_back("EXTRA_TEXT", text);
    intent.chooserTitle = chooserTitle;
    return intent;
}

}  // namespace ts
