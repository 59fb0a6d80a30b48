// The running game: starts a game for a category, turns each tap on the game
// panel into the next step (draw a card, spin the bottle, stop it), opens the
// next-player panel, ends the game after 60 counted cards and arranges the
// end-of-game menu. The card draw itself is in GameScript_draw.cpp.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Scripts/GameCategory.h"
#include "Scripts/PlayerChoice.h"
#include "Scripts/RulesInForce.h"
#include "platform/engine/device.h"
#include "platform/engine/json.h"
#include "platform/engine/physics.h"
#include "platform/engine/widgets.h"

class GameScript : public eng::Component {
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

  // ---- game state ----
  static bool inGame;
  std::string spinBottle = "no";
  int numberOfCards = 0;
  int categoryIndex = 0;
  std::vector<std::string> playersName;
  std::vector<PlayerSwitches> playersSwitches;  // beside playersName; may be shorter (defaults)
  int playersCount = 0;

  // ---- draw state ----
  const GameCategory* selectedCategory = nullptr;
  std::vector<int> usedSpinTheBottle, usedNeverHaveIEver, usedRules, usedActions;
  std::vector<std::string> addedRules;
  std::vector<std::string> stopRuleArray;
  std::vector<std::string> rounds;
  int BottleTurn = 0;
  int numberofActions = 0;
  RulesInForce rulesInForce;  // what the rules-in-force list shows

  // What the last completed draw showed, for the tools and tests.
  struct Card {
    int code = 0;  // 1..11, or 0 for a stop card
    int index = -1;
    std::string text, endText;
  };
  Card lastCard;
  int cardsShown = 0;   // completed draws, stop cards included
  int redraws = 0;      // draws given up and started over, this game
  bool ranOut = false;  // the game ended because no type could give a card

  GameScript() { stopRuleArray.clear(); }

  void start() override;
  void update() override;

  // ---- handlers ----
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

 private:
  enum class Outcome { Shown, Redraw, NoCard };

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

  void chooseOneOption();
  Outcome draw(std::set<std::string>& ownGivenUp);
  bool typeAvailable(int code, const std::set<std::string>& ownGivenUp) const;
  void showNextPlayerPanel();
  void showEndOfGame();
  void spinTheBottle();
  void BottleStoped();
  void setAlpha(eng::ObjectRef o, float a);
  void setAlpha(const eng::Ref<eng::Text>& t, float a);

  void hideNextPlayerPanel();

  std::shared_ptr<const GameCategory> deck_;  // keeps selectedCategory alive
  Saved saved_;                               // by the last start
  bool waiting_ = false;                      // for the cards, see waitingForCards
  int waitingDeck_ = -1;                      // the deck waited for
  int waitSerial_ = 0;                        // the "Shuffling…" step only acts within its own wait
  int restSerial_ = 0;                        // a pending stop step only acts within the rest that started it
  // The time scale the next-player panel found when it paused the game,
  // put back by whatever ends the game while the panel shows.
  bool panelPaused_ = false;
  float scaleBeforePanel_ = 1;
  double cardShownAt_ = -1;  // real time of the last new card, for TapCard
  float sceneDrag_ = -1;     // the bottle's drag as the scene set it
};

void registerGameScript();
