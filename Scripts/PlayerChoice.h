// Which players a card may name, from each player's switches and the card's
// tags, and the lines a card shows for those who sit it out or do not drink.
// Plain functions: the draw calls them in its name step.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Scripts/CardTags.h"

// What one player is in for. Set on the roster; all on, no partner, by default.
struct PlayerSwitches {
  bool alcohol = true;  // drinks alcohol
  bool flirty = true;   // flirty (romance) cards
  bool contact = true;  // cards that touch another player
  int partner = -1;     // the player they are together with, by index; -1 for none

  bool isDefault() const { return alcohol && flirty && contact && partner < 0; }
  bool operator==(const PlayerSwitches&) const = default;
};

// The draw's integer draw: uniform over min … max − 1.
using RandomDraw = std::function<int(int min, int max)>;

// Whether player i may be named on a card with these tags.
bool mayBeNamed(const std::vector<PlayerSwitches>& players, int i, const CardTags& tags);

// Whether player i is together with someone who is together with them.
bool partnered(const std::vector<PlayerSwitches>& players, int i);

// Chooses `count` different players (1 to 3) for a card, in the order its
// placeholders take them, or nothing when too few may be named. A romance
// card naming two or more puts a partnered player only beside their partner.
// With every switch at its default this draws the very numbers the draw
// always has: the first name over all players, then each next one again
// until it differs from those before.
std::optional<std::vector<int>> choosePlayers(const std::vector<PlayerSwitches>& players, const CardTags& tags,
                                              int count, const RandomDraw& random);

// One more player for a placeholder that a name brought in (a name with
// "xx2" in it), drawn as the draw always has: again until it is not among
// `chosen`. Nothing when too few may be named.
std::optional<int> oneMorePlayer(const std::vector<PlayerSwitches>& players, const CardTags& tags,
                                 const std::vector<int>& chosen, const RandomDraw& random);

// Players a card without names leaves out (a romance or contact card for the
// whole table or the bottle's pick), in roster order.
std::vector<int> sittingOut(const std::vector<PlayerSwitches>& players, const CardTags& tags);

// Players a card with sips must offer the other way out: those it names who
// do not drink, or, when it names nobody, everyone who does not drink and
// does not sit it out; in roster order.
std::vector<int> notDrinking(const std::vector<PlayerSwitches>& players, const CardTags& tags,
                             const std::vector<int>& named);

// Names joined for a line: "Ana", "Ana and Léo", "Ana, Léo and Max", with
// `last` between the last two (" and ", " ni ", " et ").
std::string joinNames(const std::vector<std::string>& names, const std::string& last);

// The two lines, from their patterns ("Not for {names}", "{names}: no
// alcohol, the other way out") and join words. "" when nobody is concerned.
struct CardNoteTexts {
  std::string notFor, nor, noAlcohol, andWord;
};
std::string cardNoteLine(const CardNoteTexts& texts, const std::vector<std::string>& names, const std::vector<int>& out,
                     const std::vector<int>& sober);
