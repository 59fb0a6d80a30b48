#include "Scripts/Screens.h"

#include "platform/engine/engine.h"
#include "platform/engine/registry.h"

namespace {

std::uint32_t g_instance = 0;  // the scene's one Screens, by id, for the page's Back

void showPanel(const eng::Ref<eng::PanelGroup>& g, bool on) {
  if (auto* p = g.get()) {
    p->alpha = on ? 1 : 0;
    p->blocksInput = on;
  }
}

bool panelVisible(const eng::Ref<eng::PanelGroup>& g) { return g && g->alpha > 0; }

}  // namespace

void Screens::awake() {
  g_instance = id();
  // The rate-me prompt opens on its own: it asks here whether another
  // prompt shows, and waits for it.
  if (auto* b = ba.get())
    b->otherPromptShows = [self = eng::Ref<Screens>{id()}] {
      auto* s = self.get();
      return s && s->promptShows();
    };
}

void Screens::update() {
  // Looked at once the frame's updates have all run (delayed steps come
  // after them), the game's among them.
  eng::after(*this, 0, [this] {
    // Nothing to ask once the game is over.
    if (leaveAsked() && !gameRuns()) showPanel(leavePanel, false);
    keepNoticeBehindAlerts();
    Report();
  });
}

// ---- what shows ----

Screens::Screen Screens::shown() const {
  auto* b = ba.get();
  if (!b) return Screen::Start;
  if (panelVisible(b->gamePanel)) return gs && panelVisible(gs->endGamePanel) ? Screen::End : Screen::Game;
  if (panelVisible(b->categoriesPanel)) return Screen::Categories;
  return Screen::Start;
}

const char* Screens::name(Screen s) {
  switch (s) {
    case Screen::Start: return "start";
    case Screen::Categories: return "categories";
    case Screen::Game: return "game";
    case Screen::End: return "end";
  }
  return "start";
}

bool Screens::promptShows() const {
  if (eng::engine().backend().alertOpen()) return true;
  // An answered notice is switched off.
  if (auto* n = notice.get(); n && n->activeInHierarchy()) return true;
  if (gs && panelVisible(gs->nextPlayerToRead)) return true;
  if (leaveAsked()) return true;
  if (auto* b = ba.get(); b && panelVisible(b->rateMePopUP)) return true;
  return false;
}

// Only its look: it still takes the taps over it, which the alert's dialog
// keeps from it anyway.
void Screens::keepNoticeBehindAlerts() {
  auto* n = notice.get();
  auto* g = n ? n->get<eng::PanelGroup>() : nullptr;
  if (!g || !n->activeInHierarchy()) return;
  float alpha = eng::engine().backend().alertOpen() ? 0 : 1;
  if (g->alpha != alpha) g->alpha = alpha;
}

void Screens::showEnd(int category) {
  auto* b = ba.get();
  auto* g = gs.get();
  if (!b || !g || category < 0 || category > 3) return;
  g->categoryIndex = category;
  b->StartGameCategory();  // shows nothing: no game runs
  g->setCategoriesPositions();
  showPanel(g->endGamePanel, true);
  if (b->categoriesPanel) b->categoriesPanel->alpha = 0;
  showPanel(b->gamePanel, true);
  if (g->titleIcon) g->titleIcon->alpha = 1;
}

// ---- the leave question ----

void Screens::AskToLeave() {
  if (!gameRuns()) return;
  showPanel(leavePanel, true);
}

void Screens::KeepPlaying() { showPanel(leavePanel, false); }

void Screens::LeaveGame() {
  showPanel(leavePanel, false);
  if (auto* b = ba.get()) b->BackToCategories();
  if (auto* g = gs.get()) g->endGame();
  Report();
}

// ---- Back and history ----

void Screens::Report() {
  watch();
  // The end menu lies on the game panel: the same entry of the history.
  Screen s = shown();
  std::string screen = name(s == Screen::End ? Screen::Game : s);
  if (screen == told_) return;
  told_ = screen;
  eng::engine().backend().screenShown(screen);
}

bool Screens::back() {
  auto* b = ba.get();
  if (!b) return false;
  switch (shown()) {
    case Screen::Start: return false;
    case Screen::Categories: b->BackButtonAction(); break;
    case Screen::End:
    case Screen::Game:
      if (!gameRuns()) {
        // The end-of-game panel (or a game panel with no game): as its menu button does.
        b->BackToCategories();
        if (auto* g = gs.get()) g->endGame();
      } else if (panelVisible(b->AddRulePanel)) {
        b->HideAddRulePause();
      } else if (leaveAsked()) {
        KeepPlaying();
      } else {
        AskToLeave();
      }
      break;
  }
  Report();
  return true;
}

bool Screens::Back() {
  auto* self = eng::as<Screens>(eng::scene().component(g_instance));
  return self && self->back();
}

// ---- the guard ----

Screens::Seen Screens::seen() const {
  Seen s;
  s.screen = shown();
  s.nextPlayer = gs && panelVisible(gs->nextPlayerToRead);
  s.rateMe = ba && panelVisible(ba->rateMePopUP);
  return s;
}

// Looks at what shows: a game that could not start after all goes back to
// the categories, and a screen that has just appeared is guarded.
void Screens::watch() {
  // The categories a failed start goes back to come with its alert, which
  // takes the next tap itself: they are not guarded.
  bool failedStart = false;
  if (auto* g = gs.get(); g && g->failedShownStarts() != failedStartsSeen_) {
    failedStartsSeen_ = g->failedShownStarts();
    if (auto* b = ba.get()) b->BackToCategories();
    failedStart = true;
  }
  Seen now = seen();
  if (!watching_) {
    // What the first frame shows (a kept session brought back) came under no finger.
    watching_ = true;
    seen_ = now;
    return;
  }
  bool fromGame = seen_.screen == Screen::Game || seen_.screen == Screen::End;
  bool appeared = (now.screen == Screen::End && seen_.screen != Screen::End) ||
                  (now.screen == Screen::Categories && fromGame) || (now.nextPlayer && !seen_.nextPlayer) ||
                  (now.rateMe && !seen_.rateMe);
  seen_ = now;
  if (appeared && !failedStart) guard();
}

void Screens::guard() {
  auto* s = shield.get();
  if (!s) return;
  bool already = s->blocksInput;
  guardUntil_ = eng::time().realTime + GameScript::kReadGuardSeconds;
  s->blocksInput = true;
  if (already) return;
  // Looked at on every frame that runs, paused or not; frames keep coming
  // while it waits, so the shield drops on time.
  eng::when(
      *this, [this] { return eng::time().realTime >= guardUntil_; },
      [this] {
        if (auto* p = shield.get()) p->blocksInput = false;
      });
}

void registerScreens() {
  eng::TypeBuilder<Screens>("Screens")
      .field<&Screens::ba>("ba")
      .field<&Screens::gs>("gs")
      .field<&Screens::leavePanel>("leavePanel")
      .field<&Screens::notice>("notice")
      .field<&Screens::shield>("shield")
      .handler<&Screens::AskToLeave>("AskToLeave")
      .handler<&Screens::KeepPlaying>("KeepPlaying")
      .handler<&Screens::LeaveGame>("LeaveGame")
      .handler<&Screens::Report>("Report");
}
