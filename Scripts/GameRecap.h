// What the end menu tells of the game that just ended: plain counters the
// model keeps as the game goes (who the cards named, the own rules typed,
// how long each rule ran, in cards) and the summary read from them.
#pragma once

#include <string>
#include <vector>

class GameRecap {
 public:
  struct Summary {
    int cards = 0;            // completed draws, stop cards included
    int rulesTyped = 0;       // own rules the table typed
    std::string longestRule;  // "" when no rule ran
    int longestCards = 0;     // cards the longest rule ran
    int mostNamed = -1;       // player index, -1 when no card named anyone
    int mostNamedCount = 0;
  };

  // Out of line, so that the model's copies (undo keeps ten) and
  // comparisons call them rather than repeat them: the wasm stays small.
  GameRecap();
  GameRecap(const GameRecap&);
  GameRecap(GameRecap&&) noexcept;
  GameRecap& operator=(const GameRecap&);
  GameRecap& operator=(GameRecap&&) noexcept;
  ~GameRecap();
  bool operator==(const GameRecap&) const;

  void reset();
  // A card was shown naming `players` (indices in the game's players).
  void named(const std::vector<int>& players);
  void ruleTyped() { typed++; }
  // A rule (a two-part rule or a drawn own rule) took effect, or ended, at
  // draw `card` (cardsShown counting that draw). An end matches the earliest running rule with that text.
  void ruleStarted(const std::string& text, int card);
  void ruleEnded(const std::string& text, int card);

  // Rules still running count up to `cardsShown`; ties go to the earlier.
  Summary summary(int cardsShown) const;

  // The counters, public for the session record. A rule's run: its text,
  // the draw it started at, the draw it ended at (-1 while it runs).
  std::vector<int> namedCount;  // by player index
  std::vector<std::string> runText;
  std::vector<int> runFrom, runTo;
  int typed = 0;
};

// The recap as the end menu shows it, in lines: `tr` gives a translation
// key's text (with {n}, {rule}, {name}, {deck} in it), `players` the game's
// names, `nextDeck` the suggested deck's name.
std::string recapText(const GameRecap::Summary& s, const std::vector<std::string>& players, const std::string& nextDeck,
                      std::string (*tr)(const char* key));
