// The game as a plain value: the state of one game (the deck, the players,
// the used lists, the stop queue, the bottle's cooldown and spin, the counts,
// the rules in force) and the rules that move it on, with no scene and no
// engine. Random numbers and log lines come through DrawHost, so a test can
// drive a game with a generator of its own. What a card looks like is kept
// as a CardFace, which GameScript puts on the screen; a copy of the model is
// a whole game at one moment (undo keeps such copies, the session record
// writes one).
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Scripts/EveningMemory.h"
#include "Scripts/GameCategory.h"
#include "Scripts/GameRecap.h"
#include "Scripts/PlayerChoice.h"
#include "Scripts/RulesInForce.h"

// Card codes: the type draw picks 1..11 (4..10 are seven codes for one kind,
// the actions); a stop card has none of them.
namespace card {
enum Code : int {
  Stop = 0,
  Bottle = 1,
  Never = 2,
  Rule = 3,
  FirstAction = 4,
  LastAction = 10,
  OwnRule = 11,
};
inline bool isAction(int code) { return code >= FirstAction && code <= LastAction; }
}  // namespace card

// The spin state: no bottle pending, a bottle waiting for its spin, a
// bottle spun (turning or resting).
enum class Bottle { No, Yes, Rotate };

// The spin state with the names the log and the session record use ("no",
// "yes", "rotate"); it compares with a Bottle or with a name.
class SpinState {
 public:
  SpinState(Bottle b = Bottle::No) : b_(b) {}  // NOLINT: a state is a Bottle
  Bottle value() const { return b_; }
  const char* name() const;
  static std::optional<Bottle> named(std::string_view name);
  bool operator==(const SpinState&) const = default;
  bool operator==(std::string_view name) const { return name == this->name(); }

 private:
  Bottle b_;
};

// Where the random numbers and the log lines of a game come from.
class DrawHost {
 public:
  virtual int random(int min, int max) = 0;  // uniform over min .. max-1
  virtual void log(const std::string& line) = 0;

 protected:
  ~DrawHost() = default;
};

// What the card on screen shows. Title and subtitle are translation keys
// ("" for none); the colour follows the code.
struct CardFace {
  int code = -1;  // a card::Code, or -1 before the first card
  std::string title, subtitle, text;
  bool titleShown = true, textShown = true, bottleShown = false;
  // Players (by index in playersName) the card's lines name: who sits out a
  // card without names, and who takes the other way out of its sips.
  std::vector<int> notFor, noAlcohol;
  bool operator==(const CardFace&) const = default;
};

struct Rgba {
  float r, g, b, a;
};

// The deck a game deals from; two are equal when their cards are.
class DeckRef {
 public:
  DeckRef() = default;
  explicit DeckRef(std::shared_ptr<const GameCategory> d) : deck_(std::move(d)) {}
  const GameCategory* get() const { return deck_.get(); }
  const GameCategory* operator->() const { return deck_.get(); }
  const GameCategory& operator*() const { return *deck_; }
  explicit operator bool() const { return bool(deck_); }
  bool operator==(const DeckRef& o) const;
  bool operator==(std::nullptr_t) const { return !deck_; }

 private:
  std::shared_ptr<const GameCategory> deck_;
};

class GameModel {
 public:
  // ---- the rules' numbers ----
  static constexpr int kCountedCards = 60;                 // counted cards in a game
  static constexpr int kPanelCounts[] = {10, 30, 50};      // card counts that open the next-player panel
  static constexpr int kNextPlayerTexts = 4;               // pairs of texts on the panel: next_r, next_(r+4)
  static constexpr int kBottleCooldown = 30;               // completed draws before another bottle
  static constexpr int kActionCap = 7;                     // actions in a row before the cap acts
  static constexpr int kPlaceholders = 3;                  // xx1, xx2, xx3
  static constexpr int kSpinMin = -2000, kSpinMax = -500;  // the spin's angular velocity, clockwise

  // What the last completed draw showed, for the tools and tests.
  struct Card {
    int code = 0;  // 1..11, or 0 for a stop card
    int index = -1;
    std::string text, endText;
    std::vector<int> named;  // the players it names, by index in playersName, in placeholder order
    bool operator==(const Card&) const = default;
  };

  // ---- the game's state ----
  DeckRef selectedCategory;
  int categoryIndex = 0;
  std::vector<std::string> playersName;
  std::vector<PlayerSwitches> playersSwitches;  // beside playersName; a player past its end has the defaults
  int playersCount = 0;
  bool french = false;    // French names are filled in with elision
  bool neverSips = true;  // the never-have-I-ever card's rule asks for a sip
  std::vector<int> usedSpinTheBottle, usedNeverHaveIEver, usedRules, usedActions;
  std::vector<std::string> addedRules;  // own rules waiting to be drawn
  std::vector<std::string> stopRuleArray;
  std::vector<std::string> rounds;
  int BottleTurn = 0;
  int numberofActions = 0;
  SpinState spinBottle;
  int numberOfCards = 0;
  RulesInForce rulesInForce;  // what the rules-in-force drawer lists
  CardFace face;
  int nextPlayerText = -1;  // r of the next-player panel's texts while it shows, else -1
  Card lastCard;
  int cardsShown = 0;   // completed draws, stop cards included
  int redraws = 0;      // draws given up and started over, this game
  bool ranOut = false;  // the game ended because no type could give a card
  GameRecap recap;      // what the end menu tells of this game
  // The cards this tab's group has seen, by deck and language: outlives the
  // game (newGame keeps it), and goes with the record of each.
  EveningMemory evening;

  bool operator==(const GameModel&) const = default;

  // ---- moves ----
  // What a start clears at once, before its cards are in: the counts and
  // the card on screen.
  void resetCounts();
  // A new game on `deck` for the players already set; no card yet.
  void newGame(std::shared_ptr<const GameCategory> deck);

  // The draw request: the opening checks, then the draw, again on every
  // redraw. `panelOpened`: the next-player panel opened (nextPlayerText
  // holds its texts); `ended`: the game is over and no card came.
  struct Answer {
    bool panelOpened = false, ended = false;
  };
  Answer requestCard(DrawHost& host);

  // A tap on a bottle waiting for its spin: the angular velocity to give it.
  int spin(DrawHost& host);
  // The bottle has stopped: its card's text shows.
  void bottleStopped();

  void addOwnRule(const std::string& text);
  // Ends own rule `i` of the drawer; one waiting copy of a rule not drawn yet
  // leaves the draw too. False when there is none at `i`.
  bool endOwnRule(std::size_t i);

  // The game as a reload brings it back: a bottle that was turning waits
  // for its spin again.
  GameModel resting() const;

  // Chooses a player for each placeholder in `text` (xx1 first; a later
  // one only when the text with the earlier names filled in still has it),
  // each a different player whose switches let a card with `tags` name
  // them. Nothing when there are too few such players.
  static std::optional<std::vector<int>> choosePlayers(const std::string& text, const std::vector<std::string>& players,
                                                       const std::vector<PlayerSwitches>& switches,
                                                       const CardTags& tags, bool french, DrawHost& host);
  // Each player's switches, one per name.
  std::vector<PlayerSwitches> switchesOfPlayers() const;

  static Rgba colourOf(int code);

 private:
  enum class Outcome { Shown, Redraw, NoCard };
  Outcome draw(DrawHost& host, std::set<std::string>& ownGivenUp);
  void showStopCard(const std::string& front);
  std::optional<int> drawCode(DrawHost& host, const std::set<std::string>& ownGivenUp);
  void prepareFace(int code);
  struct Entry {
    int index = 0;
    std::string text, endText;
  };
  std::optional<Entry> pickEntry(DrawHost& host, int code, const std::set<std::string>& ownGivenUp);
  void fillNames(const std::vector<int>& chosen, std::string& text, std::string& endText) const;
  void moveQueue(int code, const std::string& cardText, const std::string& endText);
  void keep(int code, int index);
  bool typeAvailable(int code, const std::set<std::string>& ownGivenUp) const;
  bool avoidSeen(int code, int n);
  std::vector<int>& usedOf(int code);
  const std::vector<int>& usedOf(int code) const;
};
