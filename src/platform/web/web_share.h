#pragma once
// Sharing in the browser: the Web Share API's sheet where the browser has one (text and link),
// else the text to the clipboard and the player told so, as on the desktop.
#include "platform/share/share_sheet.h"

#include <functional>
#include <string>

namespace ts {

class Device;

class WebShareSheet : public ShareSheet {
public:
    // copied() shows the notice that the text is on the clipboard.
    WebShareSheet(std::function<Device&()> device, std::function<void()> copied)
        : device_(std::move(device)), copied_(std::move(copied)) {}
    void Share(const ShareIntent& intent) override;

private:
    std::function<Device&()> device_;
    std::function<void()> copied_;
};

}  // namespace ts
