#include "Scripts/ButtonActions.h"

#include "Scripts/ReturnJSON.h"
#include "platform/engine/engine.h"
#include "platform/engine/registry.h"
#include "settings.h"

using eng::Orientation;

namespace {

// The reference is resolved on the spot, and an unset one is skipped, so a scene may leave a panel
// out.
void setAlpha(const eng::Ref<eng::PanelGroup>& g, float alpha) {
  if (auto* p = g.get()) p->alpha = alpha;
}

// Kept apart from setAlpha because the two settings are independent: a panel faded to 0 still has
// whatever blocksInput it had before.
void setBlocks(const eng::Ref<eng::PanelGroup>& g, bool blocks) {
  if (auto* p = g.get()) p->blocksInput = blocks;
}

// Preference key: a missing value reads as 0 and lets the prompt come up, while 1 keeps start from
// arming the timer in later runs.
constexpr const char* kNeverRateMe = "neverRateMePopUp";

}  // namespace

// ---- start-up ----

void ButtonActions::awake() {
  if (eng::device().model().find("iPad") != std::string::npos) {
    for (auto& icon : icons)
      if (auto* o = icon.get()) {
        o->rect().pos = {0, 0};
        o->rect().scale = {0.6f, 0.6f, 1};
      }
  }

  // Every component looks its labels up in its start hook, so the table has
  // to be there before the first one runs.
  ReturnJSON::ReadingTranslationJson("translation");

  auto& social = eng::services().social;
  if (social.isInitialized()) {
    social.activateApp();
    return;
  }
  // Owned by this component: neither callback runs once it is gone.
  social.init(
      *this, [this] { InitCallback(); }, [this](bool isGameShown) { OnHide(isGameShown); });
}

void ButtonActions::InitCallback() {
  auto& social = eng::services().social;
  if (social.isInitialized()) social.activateApp();
  else eng::log("Failed to initialize the social SDK");
}

bool ButtonActions::gameRunning() const { return gs && gs->running(); }

// Hiding the game sets the global time scale to 0, which also holds the rate-me countdown. Showing
// it again sets 1 whatever the scale was before.
void ButtonActions::OnHide(bool isGameShown) { eng::time().timeScale = isGameShown ? 1.0f : 0.0f; }

// ---- navigation ----

void ButtonActions::ShowTheCategories() {
  setAlpha(startPanel, 0);
  setAlpha(categoriesPanel, 1);
  setBlocks(categoriesPanel, true);
}

void ButtonActions::BackButtonAction() {
  setAlpha(startPanel, 1);
  setAlpha(categoriesPanel, 0);
  setBlocks(categoriesPanel, false);
}

void ButtonActions::StartGameCategory() {
  // The category handler has just asked the game to start. When the cards
  // could not be loaded no game runs, and the player stays on this page.
  if (!gameRunning()) return;
  setAlpha(categoriesPanel, 0);
  setAlpha(titleIcon, 0);
  setAlpha(gamePanel, 1);
  setBlocks(gamePanel, true);
}

// Mirrors StartGameCategory for the same three panels. GameScript also calls it when a start that
// had to wait for its cards fails.
void ButtonActions::BackToCategories() {
  setAlpha(categoriesPanel, 1);
  setAlpha(titleIcon, 1);
  setAlpha(gamePanel, 0);
  setBlocks(gamePanel, false);
}

void ButtonActions::AddRulePause() {
  setAlpha(AddRulePanel, 1);
  setBlocks(AddRulePanel, true);
}

void ButtonActions::HideAddRulePause() {
  setAlpha(AddRulePanel, 0);
  setBlocks(AddRulePanel, false);
}

void ButtonActions::hideTitleIcon() { setAlpha(titleIcon, 0); }

void ButtonActions::showTitleIcon() { setAlpha(titleIcon, 1); }

// ---- rate-me prompt ----

void ButtonActions::start() {
  // The menus are laid out for portrait: ask for it from the start, so that
  // a phone held sideways shows them upright.
  eng::device().requireOrientation(Orientation::Portrait);
  if (eng::prefs().getInt(kNeverRateMe, 0) == 0) ExecuteAfterTime(300.0f);
}

void ButtonActions::ExecuteAfterTime(float time) {
  // Counted in scaled game time: while the game is paused the wait stands still.
  // Once due, it waits for any other prompt to be answered first.
  eng::after(*this, time, [this] {
    auto show = [this] {
      eng::time().timeScale = 0;
      setAlpha(rateMePopUP, 1);
      setBlocks(rateMePopUP, true);
      eng::device().setOrientation(Orientation::Portrait);
    };
    auto waits = [this] { return otherPromptShows && otherPromptShows(); };
    if (waits())
      eng::when(
          *this, [waits] { return !waits(); }, show);
    else show();
  });
}

void ButtonActions::rateMeButtonAction() {
  // The leading std::string makes every following + a string concatenation.
  eng::device().openUrl(std::string(settings::storeUrl) + "/store/apps/details" + "?id=" + settings::appId +
                        "&hl=ro&gl=US");
  setAlpha(rateMePopUP, 0);
  setBlocks(rateMePopUP, false);
  // Stored as soon as the store page has been requested, whether or not a rating follows.
  eng::prefs().setInt(kNeverRateMe, 1);
  closeRateMe();
}

void ButtonActions::NeverShowRateMePopUP() {
  setAlpha(rateMePopUP, 0);
  setBlocks(rateMePopUP, false);
  eng::prefs().setInt(kNeverRateMe, 1);
  closeRateMe();
}

// Leaves the preference alone, unlike the other two ways out, so the prompt can return in a later
// run.
void ButtonActions::closeRateMePOPUP() {
  setAlpha(rateMePopUP, 0);
  setBlocks(rateMePopUP, false);
  closeRateMe();
}

void ButtonActions::closeRateMe() {
  if (gameRunning()) {
    Orientation o = eng::device().orientation();
    eng::device().setOrientation(o == Orientation::LandscapeRight ? Orientation::LandscapeRight
                                                                  : Orientation::LandscapeLeft);
  }
  eng::time().timeScale = 1;
}

// ---- sharing ----

// The link leads where the app can be played: the address set for the build,
// else the one it is served from, else its store page.
void ButtonActions::shareToTwitter() {
  std::string link = settings::shareUrl;
  if (link.empty()) link = eng::device().appAddress();
  if (link.empty()) link = std::string(settings::storeUrl) + "/store/apps/details?id=" + settings::appId;
  ShareToTwitterMessage("Hey, I just played Clinko - the drinking game! Try it out too " + link);
}

void ButtonActions::ShareToTwitterMessage(const std::string& textToDisplay) {
  const char* lang = eng::device().isFrench() ? "fr" : "en";
  // The message and the language are escaped separately, before joining. Escaping the finished
  // address would also encode the ?, & and = that divide its parts.
  eng::device().openUrl(std::string(settings::twitterUrl) + "/intent/tweet" + "?text=" + EscapeURL(textToDisplay) +
                        "&lang=" + EscapeURL(lang));
}

// Works byte by byte, so a multi-byte UTF-8 character becomes several escapes: "a b!" gives
// "a+b%21", and "é" (bytes C3 A9) gives "%c3%a9". A literal + is in the reserved set and becomes
// %2b, which keeps it distinct from an escaped space.
std::string ButtonActions::EscapeURL(std::string_view text) {
  static constexpr std::string_view reserved = "@&;:<>=?\"'/\\!#%+$,{}|^[]`";
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    // Where char is signed, bytes above 127 would be negative, and the shift below would then
    // index outside the hex table.
    auto b = static_cast<unsigned char>(ch);
    if (b == ' ') {
      out += '+';
    } else if (b < 32 || b > 126 || reserved.find(ch) != std::string_view::npos) {
      out += '%';
      out += hex[b >> 4];
      out += hex[b & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

void registerButtonActions() {
  eng::TypeBuilder<ButtonActions>("ButtonActions")
      .field<&ButtonActions::icons>("icons")
      .field<&ButtonActions::startPanel>("startPanel")
      .field<&ButtonActions::categoriesPanel>("categoriesPanel")
      .field<&ButtonActions::gamePanel>("gamePanel")
      .field<&ButtonActions::AddRulePanel>("AddRulePanel")
      .field<&ButtonActions::rateMePopUP>("rateMePopUP")
      .field<&ButtonActions::titleIcon>("titleIcon")
      .field<&ButtonActions::gs>("gs")
      .handler<&ButtonActions::ShowTheCategories>("ShowTheCategories")
      .handler<&ButtonActions::BackButtonAction>("BackButtonAction")
      .handler<&ButtonActions::StartGameCategory>("StartGameCategory")
      .handler<&ButtonActions::BackToCategories>("BackToCategories")
      .handler<&ButtonActions::AddRulePause>("AddRulePause")
      .handler<&ButtonActions::HideAddRulePause>("HideAddRulePause")
      .handler<&ButtonActions::hideTitleIcon>("hideTitleIcon")
      .handler<&ButtonActions::showTitleIcon>("showTitleIcon")
      .handler<&ButtonActions::rateMeButtonAction>("rateMeButtonAction")
      .handler<&ButtonActions::NeverShowRateMePopUP>("NeverShowRateMePopUP")
      .handler<&ButtonActions::closeRateMePOPUP>("closeRateMePOPUP")
      .handler<&ButtonActions::shareToTwitter>("shareToTwitter");
}
