// Sharing on the desktop: the text to the clipboard, and the player told so.
#include "platform/share/desktop_share.h"

#include "platform/device/device.h"

namespace ts {

void DesktopShareSheet::Share(const ShareIntent& intent) {
    const std::string* text = intent.Extra("EXTRA_TEXT");
    device_().SetClipboard(text ? *text : std::string());
    std::string image;
    if (const std::string* stream = intent.Extra("EXTRA_STREAM")) {
        constexpr std::string_view kScheme = "file://";
        image = stream->starts_with(kScheme) ? stream->substr(kScheme.size()) : *stream;
    }
    if (tell_) tell_(image);
}

}  // namespace ts
