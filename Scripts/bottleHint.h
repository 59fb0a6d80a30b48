// The line under the bottle that tells the table what to do with it: "Tap to
// spin" while it waits, "Tap the bottle when it stops" while it turns, and
// nothing otherwise. It only reads the game's state.
#pragma once

#include "platform/engine/scene.h"

class GameScript;
namespace eng {
class Text;
}

class bottleHint : public eng::Component {
 public:
  eng::Ref<GameScript> game;
  eng::Ref<eng::Text> label;
  void update() override;

 private:
  const char* shownKey_ = nullptr;  // the key whose text the label shows, or none
};

void registerBottleHint();
