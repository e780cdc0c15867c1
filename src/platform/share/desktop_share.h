#pragma once
// Sharing on the desktop, where there is no share sheet: the text goes to the clipboard and the
// player is told so (and where the screenshot was saved, when there is one).
#include "platform/share/share_sheet.h"

#include <functional>
#include <string>

namespace ts {

class Device;

class DesktopShareSheet : public ShareSheet {
public:
    // device() is the running game's device; tell(imagePath) shows the notice (imagePath is
    // empty for a text-only share).
    DesktopShareSheet(std::function<Device&()> device, std::function<void(const std::string& imagePath)> tell)
        : device_(std::move(device)), tell_(std::move(tell)) {}
    void Share(const ShareIntent& intent) override;

private:
    std::function<Device&()> device_;
    std::function<void(const std::string&)> tell_;
};

}  // namespace ts
