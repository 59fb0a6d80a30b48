// Keeps the roster, the screen and a running game in the tab's session
// record after every change, and brings them back when the page is loaded
// again in the same tab (a reload, a tab the browser discarded). A new tab
// starts empty; nothing is kept on the device beyond the tab's life.
#pragma once

#include <cstdint>
#include <string>

#include "Scripts/ButtonActions.h"
#include "Scripts/CellScript.h"
#include "Scripts/GameScript.h"
#include "Scripts/Screens.h"
#include "platform/engine/widgets.h"

class SessionKeeper : public eng::Component {
 public:
  eng::Ref<ButtonActions> ba;
  eng::Ref<GameScript> gs;
  eng::Ref<CellScript> roster;
  eng::Ref<Screens> screens;  // which screen shows, and the end menu brought back

  void awake() override;
  // The first frame, once every start hook has run, restores; every frame
  // saves what changed, at its end: worked out again only once the engine
  // reports a change (input, a step, the keyboard...), not while the game
  // merely runs (the bottle turning).
  void update() override;

  // The record as saved now.
  std::string record() const;

  // Records of another shape or build are ignored.
  static constexpr const char* kFormat = "clinko-session-2";

 private:
  bool restored_ = false;
  std::string loaded_;  // the tab's record as the page was loaded, read once
  bool built_ = false;
  std::uint64_t builtAt_ = 0;  // Engine::changes when the record was last made
  std::string saved_;
  // A kept game whose cards are still on their way: the categories show
  // until they are in, and nothing is saved meanwhile, so that a second
  // reload still finds the game.
  std::string pendingGame_;
  int pendingDeck_ = -1;  // its deck
  void resumeGame(const std::string& game);
  void restore(const std::string& text);
};

void registerSessionKeeper();
