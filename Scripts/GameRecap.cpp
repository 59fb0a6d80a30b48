#include "Scripts/GameRecap.h"

void GameRecap::named(const std::vector<int>& players) {
  for (int p : players) {
    if (p < 0) continue;
    if (std::size_t(p) >= namedCount.size()) namedCount.resize(std::size_t(p) + 1, 0);
    namedCount[std::size_t(p)]++;
  }
}

void GameRecap::ruleStarted(const std::string& text, int card) {
  if (!text.empty()) runs.push_back({text, card, -1});
}

void GameRecap::ruleEnded(const std::string& text, int card) {
  for (Run& r : runs)
    if (r.to < 0 && r.text == text) {
      r.to = card;
      return;
    }
}

GameRecap::Summary GameRecap::summary(int cardsShown) const {
  Summary s;
  s.cards = cardsShown;
  s.rulesTyped = typed;
  for (const Run& r : runs) {
    int ran = (r.to < 0 ? cardsShown : r.to) - r.from;
    if (s.longestRule.empty() || ran > s.longestCards) {
      s.longestRule = r.text;
      s.longestCards = ran;
    }
  }
  for (std::size_t i = 0; i < namedCount.size(); i++)
    if (namedCount[i] > s.mostNamedCount) {
      s.mostNamed = int(i);
      s.mostNamedCount = namedCount[i];
    }
  return s;
}

namespace {

std::string put(std::string text, const std::string& slot, const std::string& value) {
  if (auto at = text.find(slot); at != std::string::npos) text.replace(at, slot.size(), value);
  return text;
}

// A long rule is cut at a word, so the recap stays a few lines.
std::string shortened(const std::string& text) {
  constexpr std::size_t kMax = 48;
  if (text.size() <= kMax) return text;
  std::size_t cut = text.rfind(' ', kMax);
  if (cut == std::string::npos || cut < kMax / 2) cut = kMax;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) cut--;  // not inside a character
  return text.substr(0, cut) + "…";
}

}  // namespace

std::string recapText(const GameRecap::Summary& s, const std::vector<std::string>& players, const std::string& nextDeck,
                      std::string (*tr)(const char* key)) {
  std::string text = put(tr("recap_cards"), "{n}", std::to_string(s.cards));
  if (s.rulesTyped > 0) text += " · " + put(tr("recap_typed"), "{n}", std::to_string(s.rulesTyped));
  if (!s.longestRule.empty())
    text +=
        "\n" + put(put(tr("recap_longest"), "{rule}", shortened(s.longestRule)), "{n}", std::to_string(s.longestCards));
  std::string last;
  if (s.mostNamed >= 0 && std::size_t(s.mostNamed) < players.size())
    last = put(put(tr("recap_named"), "{name}", players[std::size_t(s.mostNamed)]), "{n}",
               std::to_string(s.mostNamedCount));
  if (!nextDeck.empty()) last += (last.empty() ? "" : " · ") + put(tr("recap_next"), "{deck}", nextDeck);
  if (!last.empty()) text += "\n" + last;
  return text;
}
