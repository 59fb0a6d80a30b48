// What a group has seen this evening: for each deck and language played in
// the tab, the cards of each list shown in its games so far (the one running
// included). The draw prefers the others (GameModel::pickEntry) and, once a
// list has been seen whole, starts that list over from the game at hand.
// Each list is a bit mask no longer than the list, in hex digits as the
// session record keeps it: item 4k + b is bit b of digit k.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class EveningMemory {
 public:
  // A card of a list by its place: its index, a rule by its pair (entry / 2).
  static int item(int code, int index);
  static constexpr int kMaxItems = 1024;    // a list longer than this is not remembered past it
  static constexpr int kMasks = 4 * 2 * 4;  // decks, languages, lists

  // Whether entry `index` of code's list was shown this evening.
  bool seen(int category, bool french, int code, int index) const;
  // Whether anything of code's list was.
  bool anySeen(int category, bool french, int code) const;
  void saw(int category, bool french, int code, int index);
  // Code's list remembers only these entries (indices of the list).
  void startOver(int category, bool french, int code, const std::vector<int>& indices);

  bool empty() const { return masks.empty(); }
  bool operator==(const EveningMemory&) const = default;

  // Whether these are masks as the memory keeps them.
  static bool valid(const std::vector<std::string>& masks);

  // Mask 4 × (2 × category + french) + list (bottle, never, rule pairs,
  // actions); only as many as the last one in use.
  std::vector<std::string> masks;
};
