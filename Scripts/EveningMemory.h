// What a group has seen this evening: for each deck and language played in
// the tab, the cards of each list shown in its games so far (the one running
// included). The draw prefers the others (GameModel::pickEntry) and, once a
// list has been seen whole, starts that list over from the game at hand.
// One entry per deck and language, each no longer than its lists: it stays
// small in the tab's session record, which writes each list as a bit mask.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class EveningMemory {
 public:
  // A card of a list by its place: its index, a rule by its pair (entry / 2).
  static int item(int code, int index);
  static constexpr int kMaxItems = 1024;  // a list longer than this is not remembered past it

  struct Deck {
    int category = 0;
    bool french = false;
    std::array<std::vector<int>, 4> seen;  // bottle, never, rule pairs, actions; items sorted
    bool operator==(const Deck&) const = default;
  };
  std::vector<Deck> decks;  // in the order first played

  // Whether entry `index` of code's list was shown this evening.
  bool seen(int category, bool french, int code, int index) const;
  // Whether anything of code's list was.
  bool anySeen(int category, bool french, int code) const;
  void saw(int category, bool french, int code, int index);
  // Code's list remembers only these entries (indices of the list).
  void startOver(int category, bool french, int code, const std::vector<int>& indices);
  // Forgets the deck's cards: a new evening for it.
  void forget(int category, bool french);

  bool empty() const { return decks.empty(); }
  bool operator==(const EveningMemory&) const = default;

  // A list's items as hex digits, item 4k + b at bit b of digit k, without
  // trailing zeros; and back (nothing for a text that is not such a mask).
  static std::string mask(const std::vector<int>& items);
  static std::optional<std::vector<int>> unmask(std::string_view hex);

 private:
  const std::vector<int>* listOf(int category, bool french, int code) const;
  std::vector<int>& listFor(int category, bool french, int code);
};
