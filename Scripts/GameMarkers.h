// Two quiet markers of the game screen: how far the game is ("23 / 60", the
// counted cards) and the "Rule over" badge that shows on stop cards only.
// They only read the game's state. The badge's words are a live region of
// their own, empty until a stop card shows, so that a screen reader says them.
#pragma once

#include <string>

#include "platform/engine/scene.h"
#include "platform/engine/widgets.h"

class GameScript;

class progressCounter : public eng::Component {
 public:
  eng::Ref<GameScript> game;
  eng::Ref<eng::Text> label;
  void update() override;

 private:
  int shown_ = -1;
};

class stopBadge : public eng::Component {
 public:
  eng::Ref<GameScript> game;
  eng::Ref<eng::PanelGroup> badge;
  eng::Ref<eng::Text> label;
  void start() override;
  void update() override;

 private:
  std::string words_;
};

void registerGameMarkers();
