// Asking the page's storage (Module.tsStorage in web/shell.js) about the saves' folder.
#include "platform/web/browser_storage.h"

#include <emscripten.h>

namespace ts {
namespace {

// Passes each BrowserStorage call to Module.tsStorage on the page and keeps no state in C++. When
// the page has no such object, the questions answer 0 or an empty text and the requests do
// nothing, so these calls need no check first. Attach stores a raw pointer there as the page's
// target.
EM_JS(int, ts_storage_refused, (), { return Module.tsStorage && Module.tsStorage.refused ? 1 : 0; });
EM_JS(void, ts_storage_reason, (char* out, int size), {
    stringToUTF8(Module.tsStorage ? String(Module.tsStorage.refused).slice(0, 200) : "", out, size);
});
EM_JS(void, ts_storage_persist, (), { if (Module.tsStorage) Module.tsStorage.persist(); });
EM_JS(int, ts_storage_persisted, (), { return Module.tsStorage ? Module.tsStorage.persisted : 0; });
EM_JS(int, ts_storage_failing, (), { return Module.tsStorage && Module.tsStorage.failing ? 1 : 0; });
EM_JS(void, ts_storage_attach, (void* runtime), { if (Module.tsStorage) Module.tsStorage.target = runtime; });

}  // namespace

bool BrowserStorage::Refused() const { return ts_storage_refused() != 0; }

std::string BrowserStorage::Reason() const {
    char why[256] = {};
    // stringToUTF8 cuts the text to the given size and ends it with a zero, so a long reason is
    // shortened and never overruns.
    ts_storage_reason(why, sizeof why);
    return why;
}

void BrowserStorage::Persist() { ts_storage_persist(); }

int BrowserStorage::Persisted() const { return ts_storage_persisted(); }

bool BrowserStorage::Failing() const { return ts_storage_failing() != 0; }

void BrowserStorage::Attach(void* runtime) { ts_storage_attach(runtime); }

}  // namespace ts
