// The question before a running game is left ("Leave this game?"), and the
// browser's Back: one screen back, never out of a game without asking.
// Also tells the page which screen shows, so that its history follows.
#pragma once

#include <cstdint>
#include <string>

#include "Scripts/ButtonActions.h"
#include "Scripts/GameScript.h"
#include "platform/engine/widgets.h"

class LeaveConfirm : public eng::Component {
 public:
  eng::Ref<eng::PanelGroup> panel;  // the question, over the game
  eng::Ref<ButtonActions> ba;
  eng::Ref<GameScript> gs;

  void awake() override;
  void update() override;

  // ---- handlers ----
  void AskToLeave();   // the in-game leave control
  void KeepPlaying();  // the default answer, and a tap outside the question
  void LeaveGame();    // the one answer that ends the game
  void Report();       // bound after controls that change the screen

  bool shown() const { return panel && panel->alpha > 0; }

  // The browser's Back, from the page. False when there is no screen to go
  // back to (the start screen): the page then lets the browser leave.
  static bool Back();

 private:
  std::string told_;  // the screen the page was last told
};

// "start", "categories" or "game" (the end-of-game panel lies on the game
// panel), from what the shell's panels show.
std::string shownScreen(const ButtonActions& ba);

void registerLeaveConfirm();
