/*
 * Sorts players by index into those a card's tags admit, then draws among them with the caller's
 * random function. mayBeNamed is the one test of the tags, shared by the draws and the list of
 * those sitting out, so they agree. Nothing is kept between calls. Results are indices into the
 * players vector, so its order must hold until cardNoteLine has turned them into names.
 */
#include "Scripts/PlayerChoice.h"

#include <algorithm>

// A switch counts only when its tag is set, so an untagged card admits everyone. The index is not
// checked here: callers pass one within range.
bool mayBeNamed(const std::vector<PlayerSwitches>& players, int i, const CardTags& tags) {
  const PlayerSwitches& p = players[std::size_t(i)];
  return (!tags.romance || p.flirty) && (!tags.contact || p.contact);
}

bool partnered(const std::vector<PlayerSwitches>& players, int i) {
  int q = players[std::size_t(i)].partner;
  // The range is tested before indexing, so -1 counts as single. So does a one-sided choice: if 0
  // points to 2 but 2 points to 1, player 0 is not partnered.
  return q >= 0 && q < int(players.size()) && q != i && players[std::size_t(q)].partner == i;
}

namespace {

bool has(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }

// Names drawn from `pool` as the draw always has: each next one drawn again
// until it differs from those before. The count is checked name by name, as
// the draw checks each placeholder after filling the one before.
std::optional<std::vector<int>> drawFrom(const std::vector<int>& pool, int count, const RandomDraw& random) {
  std::vector<int> chosen;
  int m = int(pool.size());
  for (int k = 0; k < count; k++) {
    // Without this the redraw below would never end once every player in the pool is chosen. A
    // pool of 2 asked for 3 names fills two, then gives up.
    if (m < k + 1) return std::nullopt;
    int p = pool[std::size_t(random(0, m))];
    while (has(chosen, p)) p = pool[std::size_t(random(0, m))];
    chosen.push_back(p);
  }
  return chosen;
}

}  // namespace

std::optional<std::vector<int>> choosePlayers(const std::vector<PlayerSwitches>& players, const CardTags& tags,
                                              int count, const RandomDraw& random) {
  std::vector<int> eligible, singles, couples;
  for (int i = 0; i < int(players.size()); i++) {
    if (!mayBeNamed(players, i, tags)) continue;
    eligible.push_back(i);
    // A player whose partner the tags bar goes into neither list, only into `eligible`, and so is
    // never named on a romance card for two or more.
    if (!partnered(players, i)) singles.push_back(i);
    else if (mayBeNamed(players, players[std::size_t(i)].partner, tags)) couples.push_back(i);
  }
  // Equal sizes mean that no eligible player has a partner, so the plain draw serves.
  if (!tags.romance || count < 2 || singles.size() == eligible.size()) return drawFrom(eligible, count, random);
  // Three names: no couple can be among them without a third beside it.
  if (count > 2) return drawFrom(singles, count, random);
  // Two names: both partners, or two who are with nobody.
  std::vector<int> first;
  // A lone single is left out, since no second single could be found for them: singles {0} and
  // couples {1, 2} give {1, 2}. With singles {0, 1} and couples {2, 3} all four go in, so the
  // couple comes up two times in four.
  for (int i : eligible)
    if (has(couples, i) || (singles.size() >= 2 && has(singles, i))) first.push_back(i);
  if (first.empty()) return std::nullopt;
  int p1 = first[std::size_t(random(0, int(first.size())))];
  // A partnered p1 can only have come from `couples`, so the partner has passed the tags too and
  // needs no draw.
  if (partnered(players, p1)) return std::vector<int>{p1, players[std::size_t(p1)].partner};
  int p2 = p1;
  while (p2 == p1) p2 = singles[std::size_t(random(0, int(singles.size())))];
  return std::vector<int>{p1, p2};
}

std::optional<int> oneMorePlayer(const std::vector<PlayerSwitches>& players, const CardTags& tags,
                                 const std::vector<int>& chosen, const RandomDraw& random) {
  std::vector<int> pool;
  for (int i = 0; i < int(players.size()); i++)
    if (mayBeNamed(players, i, tags)) pool.push_back(i);
  int m = int(pool.size());
  // More players in the pool than in `chosen` means at least one is free, so the redraw below can
  // end.
  if (m < int(chosen.size()) + 1) return std::nullopt;
  int p = pool[std::size_t(random(0, m))];
  while (has(chosen, p)) p = pool[std::size_t(random(0, m))];
  return p;
}

std::vector<int> sittingOut(const std::vector<PlayerSwitches>& players, const CardTags& tags) {
  std::vector<int> out;
  if (!namesSensitive(tags)) return out;
  for (int i = 0; i < int(players.size()); i++)
    if (!mayBeNamed(players, i, tags)) out.push_back(i);
  return out;
}

std::vector<int> notDrinking(const std::vector<PlayerSwitches>& players, const CardTags& tags,
                             const std::vector<int>& named) {
  std::vector<int> out;
  if (!named.empty()) {
    for (int i = 0; i < int(players.size()); i++)
      if (!players[std::size_t(i)].alcohol && has(named, i)) out.push_back(i);
    return out;
  }
  // With nobody named the whole table is concerned, less those sitting out, so no player gets both
  // lines of the note.
  std::vector<int> away = sittingOut(players, tags);
  for (int i = 0; i < int(players.size()); i++)
    if (!players[std::size_t(i)].alcohol && !has(away, i)) out.push_back(i);
  return out;
}

std::string joinNames(const std::vector<std::string>& names, const std::string& last) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); i++) {
    // For three names, i = 1 adds a comma and i = 2 adds `last`; a single name gets neither.
    if (i > 0) out += i + 1 == names.size() ? last : ", ";
    out += names[i];
  }
  return out;
}

static std::string fill(const std::string& pattern, const std::string& names) {
  std::string out = pattern;
  // 7 is the length of "{names}". Only the first one is replaced, and a pattern without it comes
  // back unchanged.
  if (auto at = out.find("{names}"); at != std::string::npos) out.replace(at, 7, names);
  return out;
}

std::string cardNoteLine(const CardNoteTexts& texts, const std::vector<std::string>& names, const std::vector<int>& out,
                         const std::vector<int>& sober) {
  auto named = [&](const std::vector<int>& who) {
    std::vector<std::string> n;
    for (int i : who) n.push_back(names[std::size_t(i)]);
    return n;
  };
  std::string note;
  if (!out.empty()) note = fill(texts.notFor, joinNames(named(out), texts.nor));
  if (!sober.empty())
    note += (note.empty() ? "" : "\n") + fill(texts.noAlcohol, joinNames(named(sober), texts.andWord));
  return note;
}
