/*
 * Writes the note line for the players a card's switches concern: start stores four translated
 * phrases, and update rebuilds the line each frame from the game's card face and player names.
 */
#include "Scripts/CardNote.h"

#include "Scripts/GameScript.h"
#include "Scripts/ReturnJSON.h"
#include "platform/engine/registry.h"

void cardNote::start() {
  auto t = ReturnJSON::getTranslationForKey;
  texts_ = {t("card_not_for"), t("card_not_for_nor"), t("card_no_alcohol"), t("card_no_alcohol_and")};
}

void cardNote::update() {
  auto* g = game.get();
  auto* l = label.get();
  if (!g || !l) return;
  // Only players the game has: a line never reads past its names.
  auto known = [g](const std::vector<int>& who) {
    std::vector<int> out;
    for (int i : who)
      if (i >= 0 && std::size_t(i) < g->playersName.size()) out.push_back(i);
    return out;
  };
  std::string note = cardNoteLine(texts_, g->playersName, known(g->face.notFor), known(g->face.noAlcohol));
  // The label is written only when the note differs from what it already shows.
  if (l->text != note) l->text = note;
}

void registerCardNote() {
  eng::TypeBuilder<cardNote>("cardNote").field<&cardNote::game>("game").field<&cardNote::label>("label");
}
