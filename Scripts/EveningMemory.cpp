/*
 * Stores the shown cards as bits in hex strings, one string per deck, language and list. The
 * methods find their string through slotOf, so renumbering it would misread masks already kept.
 * Strings grow only when written, and reads take whatever lies past the end as unseen.
 */
#include "Scripts/EveningMemory.h"

namespace {

// Category 1, French, code 3 gives 4 * (2 * 1 + 1) + 2 = 14.
std::size_t slotOf(int category, bool french, int code) {
  int list = code == 1 ? 0 : code == 2 ? 1 : code == 3 ? 2 : 3;
  return std::size_t(4 * (2 * category + int(french)) + list);
}

int digitValue(char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; }

}  // namespace

int EveningMemory::item(int code, int index) { return code == 3 ? index / 2 : index; }

bool EveningMemory::seen(int category, bool french, int code, int index) const {
  std::size_t s = slotOf(category, french, code), it = std::size_t(item(code, index));
  return s < masks.size() && it / 4 < masks[s].size() && (digitValue(masks[s][it / 4]) >> (it % 4) & 1);
}

// A non-empty mask is proof enough, since saw lengthens one only to set a bit.
bool EveningMemory::anySeen(int category, bool french, int code) const {
  std::size_t s = slotOf(category, french, code);
  return s < masks.size() && !masks[s].empty();
}

void EveningMemory::saw(int category, bool french, int code, int index) {
  int it = item(code, index);
  std::size_t s = slotOf(category, french, code);
  if (it < 0 || it >= kMaxItems || s >= std::size_t(kMasks)) return;
  if (masks.size() <= s) masks.resize(s + 1);
  std::string& m = masks[s];
  std::size_t k = std::size_t(it / 4);
  if (m.size() <= k) m.resize(k + 1, '0');
  // Item 6 is bit 2 of digit 1, so '0' there becomes '4'.
  m[k] = "0123456789abcdef"[digitValue(m[k]) | 1 << (it % 4)];
}

void EveningMemory::startOver(int category, bool french, int code, const std::vector<int>& indices) {
  std::size_t s = slotOf(category, french, code);
  if (s < masks.size()) masks[s].clear();
  for (int i : indices) saw(category, french, code, i);
}

bool EveningMemory::valid(const std::vector<std::string>& masks) {
  if (masks.size() > std::size_t(kMasks)) return false;
  for (const std::string& m : masks) {
    // The same limits as in saw: 1024 items fill 256 digits.
    if (m.size() > std::size_t(kMaxItems / 4)) return false;
    for (char c : m)
      if (digitValue(c) < 0) return false;
  }
  return true;
}
