// Sharing through navigator.share, or the clipboard where the browser has no share sheet.
#include "platform/web/web_share.h"

#include "platform/device/device.h"

#include <emscripten.h>

namespace ts {
namespace {

// Starts the sheet and answers at once; what the player then picks (or a cancel) needs no answer.
EM_JS(int, ts_web_share, (const char* text), {
    if (!navigator.share) return 0;
    navigator.share({ text: UTF8ToString(text) }).catch(function () {});
    return 1;
});

}  // namespace

// The screenshot lives in the page's memory only, so a browser share is the text and its link.
void WebShareSheet::Share(const ShareIntent& intent) {
    const std::string* text = intent.Extra("EXTRA_TEXT");
    const std::string message = text ? *text : std::string();
    if (ts_web_share(message.c_str())) return;
    device_().SetClipboard(message);
    if (copied_) copied_();
}

}  // namespace ts
