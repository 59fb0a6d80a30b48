/*
 * Asks before a running game is left and keeps the page informed of the current screen. The screen
 * is derived from the panels' alpha by shownScreen, and Report passes it on only when it differs
 * from told_. Back is static, so it reaches the component through the id that awake stores, and
 * then picks its step from what shows at that moment.
 */
#include "Scripts/LeaveConfirm.h"

#include "platform/engine/engine.h"
#include "platform/engine/registry.h"

namespace {

std::uint32_t g_instance = 0;  // the scene's one LeaveConfirm, by id

void show(const eng::Ref<eng::PanelGroup>& g, bool on) {
  if (auto* p = g.get()) {
    // Set together: a panel at alpha 0 that still blocked input would swallow taps unseen.
    p->alpha = on ? 1 : 0;
    p->blocksInput = on;
  }
}

bool visible(const eng::Ref<eng::PanelGroup>& g) { return g && g->alpha > 0; }

}  // namespace

std::string shownScreen(const ButtonActions& ba) {
  // The game panel is tested first, so it wins when the categories panel is visible too.
  if (visible(ba.gamePanel)) return "game";
  if (visible(ba.categoriesPanel)) return "categories";
  return "start";
}

void LeaveConfirm::awake() { g_instance = id(); }

void LeaveConfirm::update() {
  // Runs every frame, so a panel change made elsewhere reaches the page without a Report call of
  // its own.
  Report();
  // Nothing to ask once the game is over.
  if (shown() && !GameScript::inGame) show(panel, false);
}

void LeaveConfirm::AskToLeave() {
  if (!GameScript::inGame) return;
  show(panel, true);
}

void LeaveConfirm::KeepPlaying() { show(panel, false); }

void LeaveConfirm::LeaveGame() {
  show(panel, false);
  if (auto* b = ba.get()) b->BackToCategories();
  if (auto* g = gs.get()) g->endGame();
  Report();
}

void LeaveConfirm::Report() {
  auto* b = ba.get();
  if (!b) return;
  std::string screen = shownScreen(*b);
  if (screen == told_) return;
  told_ = screen;
  eng::engine().backend().screenShown(screen);
}

bool LeaveConfirm::Back() {
  auto* self = eng::as<LeaveConfirm>(eng::scene().component(g_instance));
  auto* b = self ? self->ba.get() : nullptr;
  if (!b) return false;
  // The order of the cases matters: during a game an open add-rule panel is dealt with before the
  // question. Back then only opens or closes the question; ending a running game is left to
  // LeaveGame.
  std::string screen = shownScreen(*b);
  if (screen == "start") return false;
  if (screen == "categories") {
    b->BackButtonAction();
  } else if (!GameScript::inGame) {
    // The end-of-game panel: as its menu button does.
    b->BackToCategories();
    if (auto* g = self->gs.get()) g->endGame();
  } else if (b->AddRulePanel && b->AddRulePanel->alpha > 0) {
    b->HideAddRulePause();
  } else if (self->shown()) {
    self->KeepPlaying();
  } else {
    self->AskToLeave();
  }
  self->Report();
  return true;
}

void registerLeaveConfirm() {
  eng::TypeBuilder<LeaveConfirm>("LeaveConfirm")
      .field<&LeaveConfirm::panel>("panel")
      .field<&LeaveConfirm::ba>("ba")
      .field<&LeaveConfirm::gs>("gs")
      .handler<&LeaveConfirm::AskToLeave>("AskToLeave")
      .handler<&LeaveConfirm::KeepPlaying>("KeepPlaying")
      .handler<&LeaveConfirm::LeaveGame>("LeaveGame")
      .handler<&LeaveConfirm::Report>("Report");
}
