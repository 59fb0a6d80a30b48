#include "Scripts/EveningMemory.h"

#include <algorithm>

namespace {

// The slot of a card code's list in Deck::seen.
std::size_t slotOf(int code) { return code == 1 ? 0 : code == 2 ? 1 : code == 3 ? 2 : 3; }

}  // namespace

int EveningMemory::item(int code, int index) { return code == 3 ? index / 2 : index; }

const std::vector<int>* EveningMemory::listOf(int category, bool french, int code) const {
  for (const Deck& d : decks)
    if (d.category == category && d.french == french) return &d.seen[slotOf(code)];
  return nullptr;
}

std::vector<int>& EveningMemory::listFor(int category, bool french, int code) {
  for (Deck& d : decks)
    if (d.category == category && d.french == french) return d.seen[slotOf(code)];
  decks.push_back(Deck{category, french, {}});
  return decks.back().seen[slotOf(code)];
}

bool EveningMemory::seen(int category, bool french, int code, int index) const {
  const std::vector<int>* l = listOf(category, french, code);
  return l && std::binary_search(l->begin(), l->end(), item(code, index));
}

bool EveningMemory::anySeen(int category, bool french, int code) const {
  const std::vector<int>* l = listOf(category, french, code);
  return l && !l->empty();
}

void EveningMemory::saw(int category, bool french, int code, int index) {
  int it = item(code, index);
  if (it < 0 || it >= kMaxItems) return;
  std::vector<int>& l = listFor(category, french, code);
  auto at = std::lower_bound(l.begin(), l.end(), it);
  if (at == l.end() || *at != it) l.insert(at, it);
}

void EveningMemory::startOver(int category, bool french, int code, const std::vector<int>& indices) {
  listFor(category, french, code).clear();
  for (int i : indices) saw(category, french, code, i);
}

void EveningMemory::forget(int category, bool french) {
  decks.erase(std::remove_if(decks.begin(), decks.end(),
                             [&](const Deck& d) { return d.category == category && d.french == french; }),
              decks.end());
}

std::string EveningMemory::mask(const std::vector<int>& items) {
  std::string hex;
  for (int it : items) {
    if (it < 0 || it >= kMaxItems) continue;
    std::size_t digit = std::size_t(it / 4);
    if (hex.size() <= digit) hex.resize(digit + 1, 0);
    hex[digit] = char(hex[digit] | (1 << (it % 4)));
  }
  for (char& c : hex) c = "0123456789abcdef"[int(c)];
  return hex;
}

std::optional<std::vector<int>> EveningMemory::unmask(std::string_view hex) {
  if (hex.size() > std::size_t(kMaxItems / 4)) return std::nullopt;
  std::vector<int> items;
  for (std::size_t k = 0; k < hex.size(); k++) {
    char c = hex[k];
    int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (v < 0) return std::nullopt;
    for (int b = 0; b < 4; b++)
      if (v & (1 << b)) items.push_back(int(k) * 4 + b);
  }
  return items;
}
