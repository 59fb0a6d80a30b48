// The one owner of what the players see: which screen shows (the start, the
// categories, a game, the end of a game), which prompt may open (the privacy
// notice, a native alert, the next-player panel, the question before
// leaving, the rate-me prompt), where the browser's Back goes, and what the
// page's history is told.
//
// It moves the panels through the shell's handlers (ButtonActions) and reads
// the game through its scene reference; neither of them knows it. A screen
// that appears under a tapping finger (the end menu, the next-player panel,
// the categories after a game, the rate-me prompt) takes no tap for its first
// GameScript::kReadGuardSeconds: a shield over everything catches them.
//
// At the first launch the launch alert comes first and the privacy notice
// after it: the notice stays invisible while an alert is open.
//
// Sections: what shows, the leave question, Back and history, the guard.
#pragma once

#include <cstdint>
#include <string>

#include "Scripts/ButtonActions.h"
#include "Scripts/GameScript.h"
#include "platform/engine/widgets.h"

class Screens : public eng::Component {
 public:
  enum class Screen { Start, Categories, Game, End };

  // ---- scene references ----
  eng::Ref<ButtonActions> ba;            // the shell's panels and their moves
  eng::Ref<GameScript> gs;               // the game, read for its state
  eng::Ref<eng::PanelGroup> leavePanel;  // the question before leaving, over the game
  eng::ObjectRef notice;                 // the privacy notice, active until answered
  eng::Ref<eng::PanelGroup> shield;      // over everything; blocks taps while guarding

  void awake() override;
  void update() override;

  // ---- what shows ----
  Screen shown() const;
  static const char* name(Screen s);  // "start", "categories", "game", "end"
  bool gameRuns() const { return gs && gs->running(); }
  // A prompt that stops the players shows now: another one waits for it
  // rather than open under or over it.
  bool promptShows() const;
  bool leaveAsked() const { return leavePanel && leavePanel->alpha > 0; }
  // The launch alert shows once a tab: not when the page comes back in a
  // tab that had it (a reload, a tab the browser discarded), which the
  // session's keeper says before the start hooks run.
  bool launchAlertDue() const { return !tabResumed_; }
  void tabResumed() { tabResumed_ = true; }
  // The end of a game of `category` as a kept session had it: the end
  // menu over the game panel, no game running.
  void showEnd(int category);

  // ---- the leave question (its controls' handlers delegate here) ----
  void AskToLeave();
  void KeepPlaying();
  void LeaveGame();

  // ---- Back and history ----
  // Bound after controls that change the screen: tells the page which
  // screen shows, and guards one that has just appeared.
  void Report();
  // One screen back; false on the start screen, where the browser leaves.
  bool back();
  // The page's Back, for the scene's one Screens.
  static bool Back();

  // ---- the guard ----
  bool guarding() const { return shield && shield->blocksInput; }

 private:
  struct Seen {
    Screen screen = Screen::Start;
    bool nextPlayer = false, rateMe = false;
  };
  Seen seen() const;
  void watch();
  void guard();

  void keepNoticeBehindAlerts();

  bool tabResumed_ = false;  // the tab had a readable session record when the page loaded
  bool watching_ = false;    // seen_ holds what showed at the last look
  Seen seen_;
  std::string told_;          // the screen the page was last told
  int failedStartsSeen_ = 0;  // of gs->failedShownStarts()
  double guardUntil_ = 0;     // real time
};

void registerScreens();
