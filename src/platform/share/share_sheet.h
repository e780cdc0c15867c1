#pragma once
// Sharing a text, with or without an image file. On a phone this is the send intent handed to
// the platform's chooser; on the desktop the text goes to the clipboard and the player is told
// where the image is. The intent is written out as data, so the phone layer sends exactly it
// and tests can read it.
#include <string>
#include <utility>
#include <vector>

namespace ts {

struct ShareIntent {
    std::string intentClass = "android.content.Intent";
    std::string action = "ACTION_SEND";
    std::string type;                                            // "image/png" or "text/plain"
    std::vector<std::pair<std::string, std::string>> extras;     // "EXTRA_STREAM" (a parsed URI), "EXTRA_TEXT"
    std::string uriClass = "android.net.Uri";                    // parses the stream's "file://" address
    std::string chooserTitle;                                    // for "createChooser"
    std::string chooserCall = "createChooser";
    std::string startCall = "startActivity";                     // from the current activity

    const std::string* Extra(const std::string& name) const;     // nullptr when absent
};

// The intent for a text and an optional image path (empty: text only).
ShareIntent MakeShareIntent(const std::string& text, const std::string& image, const std::string& chooserTitle);

class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    virtual void Share(const ShareIntent& intent) = 0;
};

// Records every share; tests read them.
class RecordingShareSheet : public ShareSheet {
public:
    void Share(const ShareIntent& intent) override { shares.push_back(intent); }
    std::vector<ShareIntent> shares;
};

}  // namespace ts
