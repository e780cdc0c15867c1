// The one notice that progress cannot be saved.
#include "services/save_problem_notice.h"

#include "platform/engine/engine.h"
#include "platform/engine/instance_rule.h"
#include "platform/engine/log.h"
#include "platform/store/key_value_store.h"
#include "services/global_helper.h"
#include "services/localization_service.h"
#include "services/scene_names.h"

namespace ts {

// Checks on each update whether progress can be saved and, the first time it cannot, shows a
// message box naming the data folder. Only the component held in Instance does this, and OnDestroy
// clears Instance only when it refers to the component being destroyed, so the end of a duplicate
// leaves the live one registered.
void SaveProblemNotice::Awake() { ClaimInstance(Instance, *this, InstanceLifetime::Run); }

void SaveProblemNotice::OnDestroy() {
    if (Instance.get() == this) Instance = nullptr;
}

bool SaveProblemNotice::ProgressCannotBeSaved() {
    const Engine& engine = E();
    return !engine.DataDirectoryWritable() || engine.prefs().LastFlushFailed();
}

void SaveProblemNotice::Update() {
    if (shown || Instance.get() != this || E().scenes.ActiveName() != scene_names::kMain) return;
    if (!ProgressCannotBeSaved()) return;
    // Set before the box is opened, so every later update returns at the first test.
    shown = true;
    const std::string& dir = E().DataDirectory();
    Log::Warn("progress cannot be saved in {}; the player was told", dir);
    GlobalHelper::ShowMessageBox(LocalizationService::Lookup("^save_problem", {dir}),
                                 LocalizationService::Lookup("^save_problem_title"), LocalizationService::Lookup("^ok"), 0);
}

}  // namespace ts
