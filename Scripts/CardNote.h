// The line under a card's title for the players its switches concern: who
// sits out a romance or contact card that names nobody ("Not for Ana and
// Léo"), and who takes the other way out of its sips ("Ana: no alcohol, the
// other way out"). The draw decides who; this only writes it.
#pragma once

#include "Scripts/PlayerChoice.h"
#include "platform/engine/widgets.h"

class GameScript;

class cardNote : public eng::Component {
 public:
  eng::Ref<GameScript> game;
  eng::Ref<eng::Text> label;

  void start() override;
  void update() override;

 private:
  CardNoteTexts texts_;
};

void registerCardNote();
