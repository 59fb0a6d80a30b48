/*
 * Picks a translation key from the game's state on every frame and rewrites the label only when
 * that key differs from the last one.
 */
#include "Scripts/bottleHint.h"

#include "Scripts/GameScript.h"
#include "Scripts/ReturnJSON.h"
#include "platform/engine/registry.h"
#include "platform/engine/widgets.h"

void bottleHint::update() {
  auto* text = label.get();
  if (!text) return;
  const GameScript* g = game.get();
  const char* key = nullptr;
  if (g && g->running()) {
    if (g->spinBottle == "yes") key = "tap_to_spin";
    else if (g->spinBottle == "rotate") key = "tap_to_stop";
  }
  // Looked up only when the state changes: the label keeps its text otherwise.
  if (key == shownKey_) return;
  shownKey_ = key;
  text->text = key ? ReturnJSON::getTranslationForKey(key) : "";
}

void registerBottleHint() {
  eng::TypeBuilder<bottleHint>("bottleHint").field<&bottleHint::game>("game").field<&bottleHint::label>("label");
}
