/*
 * Polls the game on every update and copies its state into the widgets bound at registration; an
 * update whose game or main widget is unset does nothing.
 */
#include "Scripts/GameMarkers.h"

#include <algorithm>

#include "Scripts/GameScript.h"
#include "Scripts/ReturnJSON.h"
#include "platform/engine/json.h"
#include "platform/engine/registry.h"
#include "platform/engine/widgets.h"

constexpr int kCountedCards = GameModel::kCountedCards;

// Bottle and stop cards add nothing to rounds, so the count stands still on them.
void progressCounter::update() {
  auto* g = game.get();
  auto* text = label.get();
  if (!g || !text) return;
  // Kept after the game's end, where it reads 60 under the end-of-game menu.
  int n = std::min(int(g->rounds.size()), kCountedCards);
  // Starting at -1, shown_ lets the first 0 through; after that the text is rebuilt only when the
  // count changes.
  if (n == shown_) return;
  shown_ = n;
  text->text = eng::decimal(n) + " / " + eng::decimal(kCountedCards);
}

void stopBadge::start() { words_ = ReturnJSON::getTranslationForKey("rule_over"); }

void stopBadge::update() {
  auto* g = game.get();
  auto* b = badge.get();
  if (!g || !b) return;
  // A new game resets lastCard and cardsShown together, so the code counts only once a card has
  // been shown.
  bool stopCard = g->running() && g->cardsShown > 0 && g->lastCard.code == 0;
  b->alpha = stopCard ? 1.0f : 0.0f;
  // A live region is read when its text changes, not when it shows.
  if (auto* t = label.get()) t->text = stopCard ? words_ : "";
}

void registerGameMarkers() {
  eng::TypeBuilder<progressCounter>("progressCounter")
      .field<&progressCounter::game>("game")
      .field<&progressCounter::label>("label");
  eng::TypeBuilder<stopBadge>("stopBadge")
      .field<&stopBadge::game>("game")
      .field<&stopBadge::badge>("badge")
      .field<&stopBadge::label>("label");
}
