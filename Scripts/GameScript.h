// The running game on the game panel: starts a game for a category, turns
// each tap into the next move of the game (GameModel: draw a card, spin the
// bottle, stop it), puts the card the model shows on the screen, opens the
// next-player panel, ends the game after 60 counted cards and arranges the
// end-of-game menu. It takes back cards on Undo (GameScript_undo.cpp) and
// keeps the game in the tab's session record (GameScript_session.cpp).
// The game's state is the GameModel it is built on: its fields keep the
// names the game has always given them (gs->rounds, gs->spinBottle...).
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Scripts/GameCategory.h"
#include "Scripts/GameModel.h"
#include "Scripts/RulesInForce.h"
#include "platform/engine/device.h"
#include "platform/engine/json.h"
#include "platform/engine/physics.h"
#include "platform/engine/widgets.h"

class GameScript : public eng::Component, public GameModel {
 public:
  // ---- scene references ----
  eng::Ref<eng::Text> titleText, descriptionText, subdescriptionText;
  eng::ObjectRef bottleImage;  // with a panel group and a 2D rigid body
  eng::Ref<eng::PanelGroup> endGamePanel, titleIcon, nextPlayerToRead;
  eng::Ref<eng::InputField> ruleField;
  eng::Ref<eng::Text> txt_up_nextPlayerToRead, txt_down_nextPlayerToRead;
  eng::ObjectRef titleIconIpad;
  std::vector<eng::ObjectRef> categoriesToScaleIpad;
  eng::ObjectRef categ1, categ2, categ3, categ4;  // end-of-game buttons, each with a panel group
  eng::ObjectRef pos1, pos2, pos3;                // end-of-game slots
  eng::Ref<eng::Text> recapLabel;                 // the end menu's recap of the game

  eng::ObjectRef undoButton;  // with a Button and a panel group

  // The card laid out twice for a device lying flat (TableMode); kept with
  // the game in the session record.
  bool tableMode = false;
  // The countdown of the card on screen (CardTimer), kept in the session
  // record too: `card` is the cardsShown it belongs to.
  struct TimerState {
    int card = -1, seconds = 0, left = 0;
    bool running = false;
  } timer;

  static bool inGame;
  bool running() const { return inGame; }  // for the components that read the game

  // The game as a value.
  GameModel& model() { return *this; }
  const GameModel& model() const { return *this; }

  void start() override;
  void update() override;

  // ---- handlers ----
  // Every category button comes here, with category index 0..3.
  void startCategory(int index);
  void StartGameCategoryScript();
  void StartGameCategoryScript2();
  void StartGameCategoryScript3();
  void StartGameCategoryScript4();
  void StartGameCategoryScript2ENDGAME();
  void StartGameCategoryScript3ENDGAME();
  void StartGameCategoryScript4ENDGAME();
  void StartTheGame();
  void ClickedDetected();
  void _hideNextPlayerToReadPanel();
  void addRuleButton();
  void endGame();
  void setCategoriesPositions();
  // Takes back the last card (or spin): up to kUndoDepth within a game.
  void Undo();
  bool canUndo() const;
  // Ends own rule `i` of the drawer, in the game and in the cards kept for undo.
  void endOwnRuleKept(std::size_t i);
  static constexpr std::size_t kUndoDepth = 10;
  // The game panel's tap control: ClickedDetected, unless the card on
  // screen showed less than kReadGuardSeconds ago (a double tap would
  // otherwise throw the next card away unread).
  void TapCard();
  static constexpr double kReadGuardSeconds = 0.35;

  // The running game as the tab's session record keeps it, and back from it
  // (GameScript_session.cpp): writeSession writes it as one JSON value, or
  // returns false and writes nothing when no game runs. resume returns
  // false, changing nothing, when the record does not fit the decks of this
  // build.
  bool writeSession(eng::JsonWriter& w) const;
  bool resume(const eng::Json& state);

  // The bottle's body, or null when the scene has none.
  eng::Rigidbody2D* bottleBody() const;

  // A game started before its cards came in (the page still downloading
  // them) waits on the card screen, which says "Shuffling…" after a moment,
  // and deals its first card in the frame after they arrive.
  bool waitingForCards() const { return waiting_; }
  static constexpr float kShufflingAfterSeconds = 0.1f;
  // Starts given up after the card screen had shown (the cards never came,
  // over no end menu): whoever owns the screens takes the player back.
  int failedShownStarts() const { return failedShownStarts_; }

 private:
  // What a start changes before the cards are in, to put it back if they
  // cannot be.
  struct Saved {
    float title = 1, text = 1, bottle = 0, endPanel = 0, icon = 1;
    bool endBlocks = false, wasInGame = false;
    eng::Orientation orientation = eng::Orientation::Portrait;
  };
  // `waited`: the card screen showed while the cards were on their way.
  void deal(std::shared_ptr<const GameCategory> deck, bool waited);
  void noDeck(bool waited);
  void waitForCards();

  // Random numbers and log lines from the engine.
  struct EngineHost final : DrawHost {
    int random(int min, int max) override;
    void log(const std::string& line) override;
  };

  void chooseOneOption();
  void showFace();
  void showNextPlayerPanel();
  void showEndOfGame();
  void showRecap();
  void spinTheBottle();
  void BottleStoped();
  void setAlpha(eng::ObjectRef o, float a);
  void setAlpha(const eng::Ref<eng::Text>& t, float a);

  void hideNextPlayerPanel();
  void rememberForUndo();
  void showUndo();

  Saved saved_;                // by the last start
  bool waiting_ = false;       // for the cards, see waitingForCards
  int waitingDeck_ = -1;       // the deck waited for
  int failedShownStarts_ = 0;  // see failedShownStarts
  int waitSerial_ = 0;         // the "Shuffling…" step only acts within its own wait
  int restSerial_ = 0;         // a pending stop step only acts within the rest that started it
  // The time scale the next-player panel found when it paused the game,
  // put back by whatever ends the game while the panel shows.
  bool panelPaused_ = false;
  float scaleBeforePanel_ = 1;
  double cardShownAt_ = -1;      // real time of the last new card, for TapCard
  float sceneDrag_ = -1;         // the bottle's drag as the scene set it
  std::vector<GameModel> undo_;  // the game before each of the last taps, latest last
  int undoShown_ = -1;           // whether the undo control shows as usable (-1: not set yet)
  double undoneAt_ = -1;         // real time of the last Undo
};

void registerGameScript();
