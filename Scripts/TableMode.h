// Table mode, for a phone or tablet lying flat in the middle of the table:
// the card's title and text twice, the copy in the far half turned 180°
// toward the other side, each half fitted as the card always is. The
// control turns it on and off; the game keeps it in the tab's session
// record (GameScript::tableMode).
#pragma once

#include "platform/engine/scene.h"
#include "platform/engine/widgets.h"

class GameScript;

class TableMode : public eng::Component {
 public:
  eng::Ref<GameScript> game;
  eng::ObjectRef button;  // a Button with an Image (its colour says on or off)
  eng::ObjectRef copy;    // the far half, turned; holds copyTitle and copyText
  eng::Ref<eng::Text> copyTitle, copyText;
  void start() override;
  void update() override;

  void Toggle();

 private:
  void lay(bool on);
  eng::RectTransform title_, text_;  // the card's own places
  int shown_ = -1;                   // the mode laid out (-1: not yet)
};

void registerTableMode();
