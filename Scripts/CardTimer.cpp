/*
 * Runs a card's countdown on the timer state held by the game. update gives a new card its timer
 * and schedules a step when the timer runs with none waiting; tick takes off a second and
 * schedules the next step; show draws the result. StartTimer only marks the timer as running, so
 * the steps begin from update. Each step carries the serial_ it was scheduled with and does
 * nothing once that number has moved on.
 */
#include "Scripts/CardTimer.h"

#include "Scripts/GameScript.h"
#include "Scripts/ReturnJSON.h"
#include "platform/engine/engine.h"
#include "platform/engine/registry.h"

namespace {

// The seconds the card on screen asks for, 0 for none.
int timerOf(const GameScript& g) {
  const auto& c = g.lastCard;
  if (!g.selectedCategory || g.cardsShown == 0 || c.code <= 0 || c.code == card::OwnRule) return 0;
  // Rule cards are looked up at the even index of their pair: index 7 gives 7 - 1 = 6, and 6 stays
  // 6.
  return g.selectedCategory->tagsOf(c.code, c.code == card::Rule ? c.index - c.index % 2 : c.index).timer;
}

std::string withSeconds(const std::string& key, int n) {
  std::string t = ReturnJSON::getTranslationForKey(key);
  auto at = t.find("{n}");
  if (at != std::string::npos) t.replace(at, 3, eng::decimal(n));
  return t;
}

}  // namespace

void CardTimer::update() {
  auto* g = game.get();
  if (!g) return;
  auto& t = g->timer;
  bool onCard = g->running() && !g->waitingForCards() && g->face.textShown;
  // cardsShown serves as the card's identity here, so two cards in a row with the same text still
  // get a timer each.
  if (onCard && t.card != g->cardsShown) {
    // A new card: its own timer, not started.
    t = {g->cardsShown, timerOf(*g), timerOf(*g), false};
    serial_++;
    ticking_ = false;
  }
  if (t.running && !ticking_ && onCard) {
    // Running, with no step waiting: a reload brought it back.
    ticking_ = true;
    int serial = serial_;
    eng::after(*this, 1.0f, [this, serial] { tick(serial); });
  }
  show();
}

void CardTimer::StartTimer() {
  auto* g = game.get();
  if (!g || g->timer.running || g->timer.left <= 0 || g->timer.card != g->cardsShown) return;
  g->timer.running = true;
  ticking_ = false;  // the next frame starts the steps
  serial_++;
}

void CardTimer::tick(int serial) {
  auto* g = game.get();
  if (!g || serial != serial_) return;
  ticking_ = false;
  auto& t = g->timer;
  if (!t.running || t.card != g->cardsShown) return;
  bool held = false;
  for (auto& r : pauseWhile)
    if (auto* o = r.get())
      if (auto* p = o->get<eng::PanelGroup>(); p && p->alpha > 0) held = true;
  // While held, the short circuit leaves the seconds untouched, yet the step below is still
  // scheduled, so the count picks up by itself after the panel closes.
  if (!held && --t.left <= 0) {
    t.left = 0;
    t.running = false;
    eng::device().vibrate(kEndVibration);
    return;
  }
  ticking_ = true;
  eng::after(*this, 1.0f, [this, serial] { tick(serial); });
}

// Relies on update having checked the game reference.
void CardTimer::show() {
  auto* g = game.get();
  const auto& t = g->timer;
  bool ring_ = g->running() && t.card == g->cardsShown && t.seconds > 0 && g->face.textShown;
  auto* o = ring.get();
  if (!o) return;
  if (ring_ != shownRing_) {
    shownRing_ = ring_;
    if (auto* p = o->get<eng::PanelGroup>()) {
      p->alpha = ring_ ? 1.0f : 0.0f;
      p->blocksInput = ring_;
    }
  }
  if (!ring_ || (t.left == shownLeft_ && t.running == shownRunning_)) return;
  shownLeft_ = t.left;
  shownRunning_ = t.running;
  bool fresh = !t.running && t.left == t.seconds;
  std::string words = fresh         ? withSeconds("timer_start", t.seconds)
                      : t.left == 0 ? ReturnJSON::getTranslationForKey("timer_end")
                                    : eng::decimal(t.left);
  if (auto* l = label.get()) {
    l->text = words;
    l->fontSize = fresh || t.left == 0 ? 15 : 34;
    // A {timer=5} card has 5 seconds left before it is tapped, so without the fresh test it would
    // be marked before the count starts.
    bool marked = t.left <= kMarkedSeconds && !fresh;
    l->color = marked ? eng::Color{0.941f, 0.341f, 0.318f, 1} : eng::Color{1, 1, 1, 1};
  }
  if (auto* b = o->get<eng::Button>()) {
    b->interactable = fresh;
    b->label = fresh || t.left == 0 ? words : withSeconds("timer_left", t.left);
  }
}

void registerCardTimer() {
  eng::TypeBuilder<CardTimer>("CardTimer")
      .field<&CardTimer::game>("game")
      .field<&CardTimer::ring>("ring")
      .field<&CardTimer::label>("label")
      .field<&CardTimer::pauseWhile>("pauseWhile")
      .handler<&CardTimer::StartTimer>("StartTimer");
}
