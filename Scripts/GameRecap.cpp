/*
 * Counts how often cards name each player and when each rule runs, boils those counts down to a
 * Summary, and words that as the recap's lines. One run is one index across runText, runFrom and
 * runTo, so the three lists must grow together. ruleEnded closes a run that ruleStarted opened,
 * and recapText works from the Summary without touching the counters.
 */
#include "Scripts/GameRecap.h"

#include "Scripts/FrenchNames.h"
#include "platform/engine/json.h"

GameRecap::GameRecap() = default;
GameRecap::GameRecap(const GameRecap&) = default;
GameRecap::GameRecap(GameRecap&&) noexcept = default;
GameRecap& GameRecap::operator=(const GameRecap&) = default;
GameRecap& GameRecap::operator=(GameRecap&&) noexcept = default;
GameRecap::~GameRecap() = default;
bool GameRecap::operator==(const GameRecap&) const = default;

void GameRecap::reset() { *this = GameRecap{}; }

void GameRecap::named(const std::vector<int>& players) {
  for (int p : players) {
    // Cast to size_t, a negative index would be huge and the loop below would grow the list until
    // memory ran out.
    if (p < 0) continue;
    while (namedCount.size() <= std::size_t(p)) namedCount.push_back(0);
    namedCount[std::size_t(p)]++;
  }
}

void GameRecap::ruleStarted(const std::string& text, int card) {
  if (text.empty()) return;
  runText.push_back(text);
  runFrom.push_back(card);
  runTo.push_back(-1);
}

void GameRecap::ruleEnded(const std::string& text, int card) {
  // A runTo of -1 marks an open run. One call closes one run at most, and an end that matches no
  // open run changes nothing.
  for (std::size_t i = 0; i < runText.size(); i++)
    if (runTo[i] < 0 && runText[i] == text) {
      runTo[i] = card;
      return;
    }
}

GameRecap::Summary GameRecap::summary(int cardsShown) const {
  Summary s;
  s.cards = cardsShown;
  s.rulesTyped = typed;
  for (std::size_t i = 0; i < runText.size() && i < runFrom.size() && i < runTo.size(); i++) {
    // A run started at draw 5 and still open at 12 cards shown counts 7; had it ended at draw 9,
    // it would count 4.
    int ran = (runTo[i] < 0 ? cardsShown : runTo[i]) - runFrom[i];
    // The empty check lets a first run of 0 cards be taken, which the comparison alone would pass
    // over.
    if (s.longestRule.empty() || ran > s.longestCards) {
      s.longestRule = runText[i];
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

// Fills the slot as written: the names and rules are the table's own.
std::string put(const std::string& text, const char* slot, const std::string& value) {
  return fillName(text, slot, value, false);
}

// A long rule is cut at a word, so the recap stays a few lines.
std::string shortened(const std::string& text) {
  constexpr std::size_t kMax = 48;
  if (text.size() <= kMax) return text;
  // The limit is in bytes: when a two-byte character fills bytes 47 and 48, the cut steps back to
  // 47 and drops it whole.
  std::size_t cut = kMax;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) cut--;  // not inside a character
  return text.substr(0, cut) + "…";
}

}  // namespace

std::string recapText(const GameRecap::Summary& s, const std::vector<std::string>& players, const std::string& nextDeck,
                      std::string (*tr)(const char* key)) {
  std::string text = put(tr("recap_cards"), "{n}", eng::decimal(s.cards));
  if (s.rulesTyped > 0) text += " · " + put(tr("recap_typed"), "{n}", eng::decimal(s.rulesTyped));
  if (!s.longestRule.empty())
    text +=
        "\n" + put(put(tr("recap_longest"), "{rule}", shortened(s.longestRule)), "{n}", eng::decimal(s.longestCards));
  std::string last;
  if (s.mostNamed >= 0 && std::size_t(s.mostNamed) < players.size())
    last =
        put(put(tr("recap_named"), "{name}", players[std::size_t(s.mostNamed)]), "{n}", eng::decimal(s.mostNamedCount));
  // The name and the deck share one line, with the separator put in only when both are there.
  if (!nextDeck.empty()) last += (last.empty() ? "" : " · ") + put(tr("recap_next"), "{deck}", nextDeck);
  if (!last.empty()) text += "\n" + last;
  return text;
}
