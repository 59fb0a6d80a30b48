// Internals of clinko simulate: its options, what one game and the whole run
// count, and the printing of the totals.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Scripts/PlayerChoice.h"

namespace sim {

constexpr int kMaxPlayers = 10;  // as the roster allows

struct Options {
  int games = 1;
  std::uint32_t seed = 1;  // game i (from 0) plays with seed + i
  std::string lang = "en";
  std::vector<std::string> players;
  std::vector<PlayerSwitches> switches;  // by player, as --switches gave them
  bool randomSwitches = false;           // each game its own, from its seed
  bool memory = true;                    // a roster's games of a deck are one evening
  int rowsMin = -1, rowsMax = -1;
  int category = 0;  // 0: all, each game the next one through the end-of-game menu
  bool json = false, verbose = false, help = false;
  std::string data;
};

// Parses argv (argv[0] is the command's name); on a mistake prints a message
// naming the option and returns false.
bool parseOptions(int argc, char** argv, Options& o);

struct GameStats {
  std::uint32_t seed = 0;
  int category = 0, rows = 0, counted = 0, cards = 0, bottles = 0, stops = 0, redraws = 0, ownRules = 0;
  bool exhausted = false;
  std::map<std::string, int> byType;
  std::vector<std::string> keys;  // "kind,index" of each counted deck card (kind: action, never, rule)
};

// Cards a group sees again when it plays a deck for the n-th time (n = 2, 3),
// against all its earlier games of that deck.
struct Repeats {
  int games = 0;
  std::map<std::string, long> byType;  // action, never, rule
};

struct DeckTotals {
  int games = 0, exhaustedGames = 0;
  long cards = 0;
  std::map<std::string, long> byType;
  Repeats second, third;
};

struct Totals {
  int games = 0;
  long cards = 0, counted = 0, redraws = 0;
  int bottlesMaxPerGame = 0, exhaustedGames = 0, missedTaps = 0;
  std::map<std::string, long> byType;
  std::map<int, long> stopDistance;  // cards after the rule -> count
  std::map<int, DeckTotals> decks;   // by category 1..4
  std::vector<double> drawMicros;
  // With switches in play: names checked against them, couples named
  // together, and the lines shown.
  bool switches = false;
  long namesChecked = 0, couplesTogether = 0, notForLines = 0, noAlcoholLines = 0;
  std::vector<std::string> violations;
  std::vector<GameStats> perGame;
};

const char* kindName(int code);
void printJson(const Totals& t);
void printText(const Totals& t, const Options& o);

}  // namespace sim
