// The controls of the question before a running game is left ("Leave this
// game?"): the leave button, "Keep playing" (and a tap outside the box) and
// "Leave". What the question does is the screens' owner's (Screens).
#pragma once

#include "Scripts/Screens.h"
#include "platform/engine/widgets.h"

class LeaveConfirm : public eng::Component {
 public:
  eng::Ref<Screens> screens;

  // ---- handlers ----
  void AskToLeave();   // the in-game leave control
  void KeepPlaying();  // the default answer, and a tap outside the question
  void LeaveGame();    // the one answer that ends the game
};

void registerLeaveConfirm();
