// The countdown of a timed card (a card tagged {timer=N}): a ring that says
// "Tap to start · N s"; a tap on it starts the count (a tap elsewhere still
// draws the next card), the seconds left show, the last five marked, and
// the end vibrates and says "Time!". It counts game time, a step a second
// (eng::after: one frame a second, none once it ends), so it stands still
// while the game is paused, and while a panel of `pauseWhile` shows.
#pragma once

#include <vector>

#include "platform/engine/scene.h"
#include "platform/engine/widgets.h"

class GameScript;

class CardTimer : public eng::Component {
 public:
  eng::Ref<GameScript> game;
  eng::ObjectRef ring;  // a Button with an Image and a panel group
  eng::Ref<eng::Text> label;
  std::vector<eng::ObjectRef> pauseWhile;  // panel groups (the question before leaving)
  void update() override;

  void StartTimer();
  static constexpr int kMarkedSeconds = 5;
  static constexpr int kEndVibration = 400;  // ms

 private:
  void tick(int serial);
  void show();
  int serial_ = 0;
  bool ticking_ = false;
  int shownLeft_ = -2;
  bool shownRunning_ = false;
  bool shownRing_ = false;
};

void registerCardTimer();
