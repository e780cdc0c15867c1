// The main controller's panels with content: the coins for play time, the result panel, the
// continue offer, the language list and the two-player entry.
#include "gameplay/earned_coins_manager.h"
#include "gameplay/main_controller.h"
#include "gameplay/score_manager.h"
#include "gameplay/sound_manager.h"
#include "platform/store/key_value_store.h"
#include "menus/vexa_panel_maker.h"
#include "services/global_game_helper.h"
#include "services/global_helper.h"
#include "services/global_market_helper.h"
#include "services/localization_service.h"
#include "services/persisted_keys.h"
#include "twoplayer/match_session.h"
#include "twoplayer/peer_transport.h"
#include "services/resource_paths.h"
#include "services/view_settings.h"

#include <fmt/format.h>

#include <cmath>

namespace ts {

namespace {

// Seconds until the "+3" label of ShowEarnedCoins is destroyed.
constexpr float kPlusTextLife = 2.5f;
constexpr std::string_view kWatchAdSprite = "Btn_WatchAd0";
constexpr std::string_view kCoinContinueSprite = "Btn_CoinContinue";

// A label that shows a translated key (an empty key shows nothing).
void ShowKey(const Ref<Text>& label, std::string key, LetterStyle style = LetterStyle::Unchanged) {
    if (!label) return;
    // A label with LocalizedText gets the key instead of finished words, so a later Refresh works
    // from the right key. The style is set first, so that SetKey already finds it.
    if (auto* localized = label->object().Get<LocalizedText>()) {
        localized->letterStyle = style;
        localized->SetKey(std::move(key));
        return;
    }
    label->SetText(ApplyLetterStyle(LocalizationService::Lookup(key), style));
}

// The "Caption" beside a value label, on the same card.
Ref<Text> CaptionOf(const Ref<Text>& value) {
    // Goes up to the card and down again by name. A missing step gives an empty Ref, which ShowKey
    // ignores, so callers need no test of their own.
    Object* card = value ? value->object().Parent() : nullptr;
    Object* caption = card ? card->FindChild("Caption") : nullptr;
    return Ref<Text>(caption ? caption->Get<Text>() : nullptr);
}

// The picture of a button sits on a child named "Image". A null button gives null, which lets
// SetSprite be called for buttons that may be absent.
Image* ChildImage(Object* button) {
    Object* child = button ? button->FindChild("Image") : nullptr;
    return child ? child->Get<Image>() : nullptr;
}

void SetSprite(Object* button, std::string_view name) {
    if (Image* image = ChildImage(button))
        if (auto sprite = E().resources.LoadSprite(paths::ButtonSprite(name))) image->sprite = sprite;
}

// The jump of a home button that wants to be noticed: one hop of 30 per second, for ever.
void JumpInPlace(Object& button) {
    E().tweens.Jump(button, {0, 0, 0}, 30, 1, 1).SetRelative().SetLoops(-1);
}

void ReturnHome(const Ref<Object>& button, Vec3 home) {
    if (!button) return;
    // Completing a tween may itself move the button, so the place is set afterwards; the other way
    // round the button could end up off its home.
    E().tweens.Complete(*button);
    button->transform.SetLocalPosition(home);
}

}  // namespace

// Solo is asked first, so a matchMode still at 1 does not count as room play in a solo run.
// Without a transport the answer is false.
bool MainController::RoomPlay() const { return !Solo() && PeerTransport::Instance && PeerTransport::Instance->matchMode == 1; }

// ---- Coins for play time -----------------------------------------------------------------------

// One coin for every full 10 s of running play; the rest carries over to the next attempt.
void MainController::PayPlayTime() {
    constexpr float span = kPlaySecondsPerCoin;
    // Too little for a coin leaves the clock as it is, so short attempts add up: 4 s and then 7 s
    // make 11 s, which pays one coin.
    if (playClock < span) {
        AddCoins(0);
        return;
    }
    // Example with 10 s per coin: 37 s give floor(3.7) = 3 coins, and 7 s stay on the clock.
    const int coins = static_cast<int>(std::floor(playClock / span));
    playClock -= span * static_cast<float>(coins);
    AddCoins(coins);
    // In a room the coins are paid all the same, only the notice is left out.
    const bool shown = Solo() || !PeerTransport::Instance || PeerTransport::Instance->matchMode != 1;
    if (coins > 0 && shown) ShowEarnedCoins(coins);
}

void MainController::ShowEarnedCoins(int coins) {
    Object* bar = Panel(PanelObject::CoinBar);
    World& world = object().world();
    // The flying notice is preferred; the plain "+3" label is used only when its template is not
    // set.
    if (coinFlyTemplate) {
        if (Object* notice = world.Instantiate(coinFlyTemplate, bar))
            if (auto* earned = notice->GetInChildren<EarnedCoinsManager>(true)) earned->SetAmount(coins);
        return;
    }
    if (Object* plus = world.Instantiate(plusTextTemplate, bar)) {
        if (auto* text = plus->GetInChildren<Text>(true)) text->SetText(fmt::format("+{}", coins));
        world.Destroy(plus, kPlusTextLife);
    }
}

// ---- Result panel ------------------------------------------------------------------------------

void MainController::OpenResultPanel(PanelFlow previousPanel) {
    TweenBackgroundColor(kNewRandomColor, 3);
    ShowHomeOrHud(PanelFlow::Result);
    ShowResultTexts();
    // Coming from the result panel means that this play was already counted, and a watched replay
    // is not a new play.
    if (previousPanel != PanelFlow::Result && !(play && play->Watching())) CountFinishedPlay();
    if (watchButton) watchButton->SetActive(play && play->CanWatchLast());
    // Quick retry: the result came as soon as the crash had shown; a press on it is the retry.
    if (startAllowed < 1 && ViewSettings::QuickRetry(Prefs()) && Solo()) EnableStart();
    // Asked again because quick retry may just have called EnableStart; then no waiting time is
    // begun.
    if (startAllowed < 1) StartRoutine(EnableStartLater());
    PlaceHomeButtons();
}

void MainController::ShowResultTexts() {
    const bool won = play && play->succeeded == 1;
    const int world = PlayControl::currentWorld;
    // Level play is solo, in world 1 or higher, and not at kLastLevel. Everything else, two-player
    // games included, shows the endless group with its numbers.
    const bool levelPlay = world >= 1 && Solo() && PlayControl::currentLevel != PlayControl::kLastLevel;
    // The colours begin fully transparent, because the fades below bring alpha up to 1.
    Color color = Color::White().WithAlpha(0);
    if (levelPlay) color = (won ? successColor : gameOverColor).WithAlpha(0);
    if (levelResultGroup) levelResultGroup->SetActive(levelPlay);
    if (endlessResultGroup) endlessResultGroup->SetActive(!levelPlay);
    Tweens& tweens = E().tweens;
    if (resultHeader) {
        // A fade left from an earlier opening is killed before the colour is set, or it would go
        // on changing the alpha beside the new one.
        tweens.Kill(*resultHeader);
        resultHeader->color = color;
        tweens.Fade(*resultHeader, 1, 1.5f).SetDelay(0.5f);
    }
    if (levelPlay) {
        if (resultTitle) {
            tweens.Kill(*resultTitle);
            resultTitle->color = color;
            // The title starts at once and is full after 1.5 s; the header waits 0.5 s and is full
            // after 2 s.
            tweens.Fade(*resultTitle, 1, 1.5f);
            ShowKey(resultTitle, won ? "^success" : "^game_over", LetterStyle::Upper);
        }
        return;
    }
    const ScoreManager* score = ScoreManager::Instance.get();
    // Both values date from the start of the attempt, so a record set just now does not appear as
    // the best before it.
    int best = score ? score->bestAtStart : 0, launchBest = score ? score->launchBestAtStart : 0;
    if (RoomPlay() && MatchSession::Instance) {
        best = MatchSession::Instance->gamesPlayed;
        launchBest = MatchSession::Instance->gamesWon;
    }
    // Padded to three digits: 7 shows as 007, while 1234 keeps its four.
    if (bestLabel) bestLabel->SetText(fmt::format("{:03}", best));
    if (launchBestLabel) launchBestLabel->SetText(fmt::format("{:03}", launchBest));
    // The captions name what the numbers are this time: the records, or a room's games.
    ShowKey(CaptionOf(bestLabel), RoomPlay() ? "^games_played" : "^best_before");
    ShowKey(CaptionOf(launchBestLabel), RoomPlay() ? "^games_won" : "^session_best");
    // The outcome of a match stands in this line's row (and a best won in a lost duel would read
    // as praise for the loss); the best itself is kept all the same.
    std::string record;
    // Example with a launch best of 12 and a best of 40: a score of 12 gives no line, 20 gives
    // "^high_score_now" and 41 gives "^high_score". The empty key also clears a line left by an
    // earlier result.
    if (score && Solo() && score->score > score->launchBestAtStart)
        record = score->score > score->bestAtStart ? "^high_score" : "^high_score_now";
    ShowKey(recordLabel, record);
}

// Once per finished play, however often the result panel opens for it.
void MainController::CountFinishedPlay() {
    const ScoreManager* score = ScoreManager::Instance.get();
    // Only a solo result is noted for sharing. The last value tells whether it was a level, by the
    // same rule as levelPlay in ShowResultTexts.
    if (score && Solo()) {
        const int world = PlayControl::currentWorld, level = PlayControl::currentLevel;
        GlobalHelper::NoteResultForSharing({score->score, world, level, world >= 1 && level != PlayControl::kLastLevel});
    }
    // Not limited to solo play: a match score above the launch best is reported too.
    if (score && score->score > score->launchBestAtStart) GlobalMarketHelper::ReportScore(0, score->score);
    // Counted before asking for the interstitial, so a rule that goes by the number of plays
    // includes this one.
    GlobalHelper::CountPlay();
    if (GlobalHelper::IsInterstitialDue()) GlobalHelper::ShowInterstitial();
}

Routine MainController::EnableStartLater() {
    // Until the wait ends PressPlay drops its presses, unless something else such as Restart
    // raises startAllowed. A tap still meant for the ended run thus starts nothing.
    co_await Wait(kStartRefusalSeconds);
    EnableStart();
}

// The level and stick buttons come back to their places; the one that has something new for the
// player jumps.
void MainController::PlaceHomeButtons() {
    const int helpUsed = Prefs().Get(keys::kHelpLevelUsed);
    const int coins = GlobalHelper::GetCoins();
    // Three outcomes: above 0 the help has been used, -1 means it is too early, and 0 makes the
    // level button jump. With no help used, 3 plays and exactly the price of world 1 give 0; 2
    // plays give -1 however many coins there are.
    int levelHelpState = 0;
    if (helpUsed > 0) levelHelpState = helpUsed;
    else if (GlobalHelper::GetPlayCount() < 3 || coins < GlobalGameHelper::WorldUnlockPrice(1)) levelHelpState = -1;
    // The button goes home before a new jump starts, since the jump is relative and would
    // otherwise begin wherever the last one left it.
    ReturnHome(levelButton, levelButtonHome);
    const bool levelJumps = levelHelpState == 0 && levelButton;
    if (levelJumps) JumpInPlace(*levelButton);
    ReturnHome(stickButton, stickButtonHome);
    if (!stickButton) return;
    if (Object* bar = stickButton->Parent()) {
        if (RectTransform* r = bar->rect()) {
            Tweens& tweens = E().tweens;
            tweens.Kill(*bar, false);
            // The bar starts one height below its place and slides up: with a height of 120 it
            // goes from y -120 to 0. The old tween is killed first, so it cannot pull against this
            // start.
            r->anchoredPosition = {0, -r->Size().y};
            tweens.AnchorMove(*bar, {0, 0}, 0.5f, axes::Y).SetDelay(0.25f);
        }
    }
    // At most one button jumps, and the level button goes first.
    if (!levelJumps && coins >= PlayControl::nextStickPrice) JumpInPlace(*stickButton);
}

// ---- Continue offer ----------------------------------------------------------------------------

void MainController::OpenContinueOffer() {
    ShowPanelObject(PanelObject::InGame);
    ShowPanelObject(PanelObject::ContinueOffer);
    Tweens& tweens = E().tweens;
    if (Object* offer = Panel(PanelObject::ContinueOffer)) {
        tweens.Kill(*offer, false);
        Vec3 p = offer->transform.LocalPosition();
        // The offer starts one reference width to the left and slides in along x only; y and z
        // keep their values. OutBack carries it slightly past the middle before it settles.
        p.x = -static_cast<float>(GlobalGameHelper::ReferenceWidth);
        offer->transform.SetLocalPosition(p);
        tweens.LocalMove(*offer, {0, p.y, p.z}, 0.5f, axes::X).SetEase(Ease::OutBack);
    }
    // The rest hangs on this image: its parent is the primary button, and the countdown runs on
    // it.
    if (!adCountdownImage) return;
    adCountdownImage->fillAmount = 1;
    Object* primary = adCountdownImage->object().Parent();
    Object* secondary = coinCountdownImage ? coinCountdownImage->object().Parent() : nullptr;
    BtnManager* primaryBtn = primary ? primary->Get<BtnManager>() : nullptr;
    // Ids and sprites are set anew for each offer, because an earlier one without a video may have
    // swapped them.
    if (primaryBtn) primaryBtn->actionId = ToInt(MainAction::VideoContinue);
    if (BtnManager* b = secondary ? secondary->Get<BtnManager>() : nullptr) b->actionId = ToInt(MainAction::CoinContinue);
    SetSprite(primary, kWatchAdSprite);
    SetSprite(secondary, kCoinContinueSprite);

    const bool video = GlobalHelper::IsRewardedVideoReady();
    const bool coins = play && play->CanContinueWithCoins();
    // The second button is a real choice only when both ways are open. With just one of them, that
    // one sits on the primary button.
    const bool both = coins && video;
    if (Button* b = secondary ? secondary->Get<Button>() : nullptr) b->interactable = both;
    if (Image* image = ChildImage(secondary)) image->color = both ? enabledColor : disabledColor;
    if (coinPriceImage) coinPriceImage->color = both ? priceEnabledColor : priceDisabledColor;
    // A disabled coin continue says why when the reason is one the player can act on.
    if (coinContinueHint) coinContinueHint->SetActive(video && !coins && play && play->CoinContinueNeedsSecondStick());
    if (!video) {   // the primary button offers the coin continue; the disabled one shows the video
        SetSprite(primary, kCoinContinueSprite);
        SetSprite(secondary, kWatchAdSprite);
        // The secondary button keeps the id CoinContinue under its video picture, but it cannot be
        // pressed here, as both is false without a video.
        if (primaryBtn) primaryBtn->actionId = ToInt(MainAction::CoinContinue);
    }
    // An earlier countdown must be gone before the new one starts, or it would end this offer too
    // soon.
    tweens.Kill(*adCountdownImage, false);
    adCountdownImage->StopAllRoutines();
    adCountdownImage->StartRoutine(ContinueCountdown());
    // The ring takes as long as ContinueCountdown and empties evenly, so it shows the time left.
    // It decides nothing: the routine ends the offer.
    tweens.Fill(*adCountdownImage, 0, kContinueSeconds).SetEase(Ease::Linear);
}

Routine MainController::ContinueCountdown() {
    co_await Wait(kContinueSeconds);
    // The routine runs on the image, not on the controller, so the controller is looked up again
    // after the wait.
    if (MainController* main = Instance.get()) main->ContinueTimeout();
}

void MainController::ContinueTimeout() {
    // A timeout can come after the offer was answered. Outside the offer it must not open the
    // result panel over whatever is shown now.
    if (currentPanel != PanelFlow::ContinueOffer) return;
    if (adCountdownImage) adCountdownImage->StopAllRoutines();
    if (coinCountdownImage) coinCountdownImage->StopAllRoutines();
    // Only musicMode 2 with all sound on stops its music here; in other modes the music is left as
    // it is.
    if (SoundManager* sound = SoundManager::Instance.get(); sound && sound->soundSetting == 0 && sound->musicMode == 2)
        sound->StopMusic();
    OpenPanel(PanelFlow::Result);
}

// ---- Language list -----------------------------------------------------------------------------

void MainController::OpenLanguageList() {
    ShowPanelObject(PanelObject::LanguageList);
    VexaPanelMaker* list = languageList.get();
    if (!list) return;
    Localization& table = LocalizationService::Get();
    const std::vector<int>& languages = table.AvailableLanguages();
    list->Clear();
    list->pageCount = 0;
    // A count, not an index: with 12 languages it is 12, and BuildLanguagePage stops before that
    // item.
    list->lastItem = static_cast<int>(languages.size());
    list->pageHeight = languageRowHeight * static_cast<float>(list->itemsPerPage);
    // The first row stays in focus if the current language is not in the list.
    list->focusItem = 0;
    for (size_t i = 0; i < languages.size(); ++i)
        if (languages[i] == table.CurrentLanguage()) list->focusItem = static_cast<int>(i);
    if (list->panelRoot && list->panelRoot->rect()) list->viewHeight = list->panelRoot->rect()->Size().y;
    list->inputEnabled = true;
    // The callback holds a Ref and tests it, so a page asked for after the controller is gone
    // builds nothing. It is set before Build, which needs it for the pages.
    list->onBuildPage = [self = Ref<MainController>(this)](int page, const PageObjects& objects) {
        if (self) self->BuildLanguagePage(page, objects);
    };
    list->Build();
}

void MainController::BuildLanguagePage(int page, const PageObjects& objects) {
    VexaPanelMaker* list = languageList.get();
    if (!list || !objects.page) return;
    Localization& table = LocalizationService::Get();
    const std::vector<int> languages = table.AvailableLanguages();
    const int perPage = list->itemsPerPage;
    for (int a = 0; a < perPage; ++a) {
        // With 6 rows per page, page 2 starts at item 12.
        const int item = page * perPage + a;
        // Tests the count taken when the list opened and the number of languages now, so a list
        // that has become shorter is not read past its end.
        if (item >= list->lastItem || item >= static_cast<int>(languages.size())) break;
        Object* row = object().world().Instantiate(languageButtonTemplate, objects.page);
        if (!row) return;
        // Rows go downwards from the page height: with 6 rows of 80 the first lies at 480, the
        // second at 400 and the last at 80.
        if (RectTransform* r = row->rect()) r->anchoredPosition = {0, list->pageHeight - static_cast<float>(a) * languageRowHeight};
        const int language = languages[static_cast<size_t>(item)];
        if (Text* text = row->GetInChildren<Text>(true))
            text->SetText(ToUpperInvariant(table.LookupIn(language, "^language_name")));
        // RunAction takes FirstLanguage off again and hands the item to ChooseLanguage, so both
        // must use the same order of languages.
        if (auto* btn = row->Get<BtnManager>()) btn->actionId = ToInt(MainAction::FirstLanguage) + item;
        // The current language is marked by colour and cannot be pressed, as choosing it would
        // change nothing.
        if (language == table.CurrentLanguage()) {
            if (auto* button = row->Get<Button>()) button->interactable = false;
            if (auto* image = row->Get<Image>()) image->color = currentLanguageColor;
        }
    }
}

// ---- Two-player entry --------------------------------------------------------------------------

// The rules are shown once; after that the lobby opens and the service is reached.
void MainController::OpenTwoPlayerEntry() {
    KeyValueStore& prefs = Prefs();
    // Connect is called on this path only, so a first visitor is not connected before the rules
    // are confirmed.
    if (prefs.Get(keys::kHelpP2PRuleReaded) != 0) {
        ShowPanelObject(PanelObject::Lobby);
        if (PeerTransport::Instance) PeerTransport::Instance->Connect();
        return;
    }
    // Stored and flushed before the message is shown, so the rules do not come again even if the
    // game ends while they are open.
    prefs.Set(keys::kHelpP2PRuleReaded, 1);
    prefs.Flush();
    ShowMessage(kRulesMessage);
}

void MainController::FillRulesMargin() {
    const auto rules = static_cast<size_t>(kRulesMessage);
    if (messageParts.size() <= rules || !messageParts[rules]) return;
    Object* textObject = messageParts[rules]->FindChild("Text");
    Text* text = textObject ? textObject->Get<Text>() : nullptr;
    if (!text) return;
    // Refresh brings back the translated text with its "@" marks. Without it a second call would
    // find the old number already filled in and nothing to replace.
    if (auto* localized = textObject->Get<LocalizedText>()) localized->Refresh();
    // The lead is one more than the margin: a margin of 3, also used without a session, puts 4
    // into the text.
    const int lead = (MatchSession::Instance ? MatchSession::Instance->scoreMargin : 3) + 1;
    std::string filled = text->GetText();
    // Replaces every mark. The search goes on from the same place, which is sound because the
    // digits put in contain no "@".
    for (size_t at = filled.find('@'); at != std::string::npos; at = filled.find('@', at))
        filled.replace(at, 1, fmt::format("{}", lead));
    text->SetText(filled);
}

}  // namespace ts
