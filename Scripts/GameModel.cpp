// Sections:
//   the small types     SpinState, DeckRef, colours
//   the game's moves    newGame, spin, bottleStopped, own rules, resting
//   the draw request    requestCard: the opening checks and the redraw loop
//   the draw            draw and its steps: stop card, type, face, index,
//                       names, queue, bookkeeping
#include "Scripts/GameModel.h"

#include <algorithm>

#include "Scripts/FrenchNames.h"
#include "Scripts/Sips.h"
#include "platform/engine/json.h"

namespace {

// A redraw spends an entry or sets an own rule aside, so a request ends; this
// bound only guards against a fault.
constexpr int kMaxAttempts = 100000;

const char* const kPlaceholderNames[GameModel::kPlaceholders] = {"xx1", "xx2", "xx3"};

bool contains(const std::string& s, const char* what) { return s.find(what) != std::string::npos; }

bool has(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }

// The list a code draws from, or null when the deck lacks it.
const std::vector<std::string>* listOf(const GameCategory* deck, int code) {
  if (!deck) return nullptr;
  const GameCategory::List* l = code == card::Bottle  ? &deck->Spin_the_Bottle
                                : code == card::Never ? &deck->Never_Have_I_Ever
                                : code == card::Rule  ? &deck->Rule
                                                      : &deck->Action;
  return l->has_value() ? &**l : nullptr;
}

// Entries of a list that can be drawn: a last rule without its end text is
// never drawn.
int drawable(const std::vector<std::string>& list, int code) {
  int n = int(list.size());
  return code == card::Rule ? n - n % 2 : n;
}

std::string roundKey(int code, int index) { return eng::decimal(code) + "," + eng::decimal(index); }

}  // namespace

// ---- the small types ----

const char* SpinState::name() const {
  switch (b_) {
    case Bottle::Yes: return "yes";
    case Bottle::Rotate: return "rotate";
    case Bottle::No: break;
  }
  return "no";
}

std::optional<Bottle> SpinState::named(std::string_view name) {
  for (Bottle b : {Bottle::No, Bottle::Yes, Bottle::Rotate})
    if (SpinState(b) == name) return b;
  return std::nullopt;
}

bool DeckRef::operator==(const DeckRef& o) const {
  if (deck_ == o.deck_) return true;
  return deck_ && o.deck_ && *deck_ == *o.deck_;
}

Rgba GameModel::colourOf(int code) {
  if (code == card::Never) return {0.3647059f, 0.6117647f, 0.9254902f, 1};
  if (code == card::Bottle) return {0.9254902f, 0.5294118f, 0.7529412f, 1};
  if (card::isAction(code)) return {0.30980393f, 0.75686276f, 0.9137255f, 1};
  if (code == card::OwnRule) return {0.9411765f, 0.34117648f, 0.31764707f, 1};
  return {1, 0.80784315f, 0.32941177f, 1};  // a rule, and every stop card
}

// ---- the game's moves ----

void GameModel::resetCounts() {
  usedSpinTheBottle.clear();
  usedNeverHaveIEver.clear();
  usedRules.clear();
  usedActions.clear();
  numberofActions = 0;
  numberOfCards = 0;
  // Nothing of the last game's card (a face left half drawn when its deck
  // ran out, its lines, a stop card) shows while the next one waits for its cards.
  face = CardFace{};
  lastCard = {};
  cardsShown = 0;
  recap.reset();
}

void GameModel::newGame(std::shared_ptr<const GameCategory> deck) {
  selectedCategory = DeckRef(std::move(deck));
  resetCounts();
  spinBottle = Bottle::No;
  rounds.clear();
  addedRules.clear();
  stopRuleArray.assign(std::size_t(std::max(0, 2 * playersCount)), "");
  rulesInForce.reset(stopRuleArray.size());
  BottleTurn = 0;
  face = CardFace{};
  nextPlayerText = -1;
  redraws = 0;
  cardsShown = 0;
  ranOut = false;
  lastCard = {};
}

int GameModel::spin(DrawHost& host) {
  face.titleShown = false;
  spinBottle = Bottle::Rotate;
  return host.random(kSpinMin, kSpinMax);
}

void GameModel::bottleStopped() {
  numberOfCards++;
  face.titleShown = true;
  face.textShown = true;
  face.bottleShown = false;
  spinBottle = Bottle::No;
}

void GameModel::addOwnRule(const std::string& text) {
  addedRules.push_back(text);
  rulesInForce.ownRuleAdded(text);
  recap.ruleTyped();
}

bool GameModel::endOwnRule(std::size_t i) {
  const auto& own = rulesInForce.own();
  if (i >= own.size()) return false;
  bool drawn = own[i].drawn;
  std::string text = rulesInForce.endOwnRule(i);
  if (drawn) recap.ruleEnded(text, cardsShown);
  if (!drawn)
    if (auto it = std::find(addedRules.begin(), addedRules.end(), text); it != addedRules.end()) addedRules.erase(it);
  return true;
}

GameModel GameModel::resting() const {
  GameModel m = *this;
  if (m.spinBottle == Bottle::Rotate) {
    m.spinBottle = Bottle::Yes;
    m.face.titleShown = true;
  }
  return m;
}

// ---- the draw request ----

GameModel::Answer GameModel::requestCard(DrawHost& host) {
  Answer a;
  std::set<std::string> ownGivenUp;  // own rules given up during this request
  for (int attempt = 0; attempt < kMaxAttempts; attempt++) {
    // Opening checks, run again on every redraw.
    if (std::find(std::begin(kPanelCounts), std::end(kPanelCounts), numberOfCards) != std::end(kPanelCounts)) {
      nextPlayerText = host.random(0, kNextPlayerTexts);
      a.panelOpened = true;
    }
    if (int(rounds.size()) >= kCountedCards) break;
    Outcome o = draw(host, ownGivenUp);
    if (o == Outcome::Shown) return a;
    if (o == Outcome::NoCard) {
      host.log("no card left in this deck");
      ranOut = true;
      break;
    }
    redraws++;
    if (attempt + 1 == kMaxAttempts) ranOut = true;
  }
  a.ended = true;
  nextPlayerText = -1;  // the end of the game closes the panel
  return a;
}

// ---- the draw ----

GameModel::Outcome GameModel::draw(DrawHost& host, std::set<std::string>& ownGivenUp) {
  host.log("players " + eng::decimal(playersCount));
  host.log("stop rule count" + eng::decimal(static_cast<long long>(stopRuleArray.size())));

  std::string front = stopRuleArray.empty() ? "" : stopRuleArray[0];
  if (!front.empty()) {
    showStopCard(front);
    return Outcome::Shown;
  }
  host.log("stop rule nothing");
  std::optional<int> drawn = drawCode(host, ownGivenUp);
  if (!drawn) return Outcome::NoCard;
  const int code = *drawn;
  prepareFace(code);

  std::optional<Entry> entry = pickEntry(host, code, ownGivenUp);
  if (!entry) return Outcome::Redraw;
  auto& [index, cardText, endText] = *entry;

  // A rule's tags are on its own text, the even entry.
  const CardTags tags = code == card::OwnRule
                            ? CardTags{}
                            : selectedCategory->tagsOf(code, code == card::Rule ? index - index % 2 : index);
  std::optional<std::vector<int>> chosen = choosePlayers(cardText, playersName, playersSwitches, tags, french, host);
  if (!chosen) {
    if (code == card::OwnRule) ownGivenUp.insert(cardText);
    return Outcome::Redraw;
  }
  // The lines, from the text as written (a name cannot make a sip).
  const std::vector<PlayerSwitches> switches = switchesOfPlayers();
  if (chosen->empty()) face.notFor = sittingOut(switches, tags);
  if (sipMention(cardText, french).sips || (code == card::Never && neverSips))
    face.noAlcohol = notDrinking(switches, tags, *chosen);
  fillNames(*chosen, cardText, endText);
  face.text = cardText;
  moveQueue(code, cardText, endText);
  keep(code, index);
  lastCard = {code, index, cardText, endText, *chosen};
  cardsShown++;
  recap.named(*chosen);
  if (code == card::Rule || code == card::OwnRule) recap.ruleStarted(cardText, cardsShown);
  return Outcome::Shown;
}

// The entry of the code's list, with its texts; nothing when the repeat
// guard gives it up (its index stays spent).
std::optional<GameModel::Entry> GameModel::pickEntry(DrawHost& host, int code,
                                                     const std::set<std::string>& ownGivenUp) {
  Entry e;
  if (code == card::OwnRule) {
    // Own rules set aside in this request are not picked again.
    std::vector<int> open;
    for (int i = 0; i < int(addedRules.size()); i++)
      if (!ownGivenUp.count(addedRules[std::size_t(i)])) open.push_back(i);
    e.index = ownGivenUp.empty() ? host.random(0, int(addedRules.size()))
                                 : open[std::size_t(host.random(0, int(open.size())))];
    e.text = addedRules[std::size_t(e.index)];
    return e;
  }
  const auto& list = *listOf(selectedCategory.get(), code);
  std::vector<int>& used = usedOf(code);
  int n = drawable(list, code);
  // The same draws as without the memory, only more of them once the
  // evening has seen some of the entries.
  const bool avoid = avoidSeen(code, n);
  do e.index = host.random(0, n);
  while (has(used, e.index) || (avoid && evening.seen(categoryIndex, french, code, e.index)));
  if (code != card::Rule) used.push_back(e.index);
  if (std::find(rounds.begin(), rounds.end(), roundKey(code, e.index)) != rounds.end()) return std::nullopt;
  if (code == card::Rule) {
    // Either index names the pair: the rule, then its end text.
    int first = e.index % 2 ? e.index - 1 : e.index;
    e.text = list[std::size_t(first)];
    e.endText = list[std::size_t(first + 1)];
    usedRules.push_back(first);
    usedRules.push_back(first + 1);
  } else {
    e.text = list[std::size_t(e.index)];
  }
  return e;
}

// Whether the pick should pass over the entries of code's list shown in the
// evening's earlier games: while any other is left. A list seen whole starts
// over from this game's entries, so the next game prefers the others.
bool GameModel::avoidSeen(int code, int n) {
  if (!evening.anySeen(categoryIndex, french, code)) return false;
  const std::vector<int>& used = usedOf(code);
  for (int i = 0; i < n; i++)
    if (!has(used, i) && !evening.seen(categoryIndex, french, code, i)) return true;
  evening.startOver(categoryIndex, french, code, used);
  return false;
}

// The stop card at the front of the queue; its slot stays, emptied.
void GameModel::showStopCard(const std::string& front) {
  face.code = card::Stop;
  face.notFor.clear();
  face.noAlcohol.clear();
  face.title = "";
  face.text = front;
  face.subtitle = "";
  stopRuleArray[0] = "";
  if (!rulesInForce.ruleOfSlot().empty()) recap.ruleEnded(rulesInForce.ruleOfSlot().front(), cardsShown + 1);
  rulesInForce.stopCardShown();
  lastCard = {card::Stop, -1, front, ""};
  cardsShown++;
}

// The type draw and the action cap, skipping types that have nothing left;
// nothing when no type can give a card.
std::optional<int> GameModel::drawCode(DrawHost& host, const std::set<std::string>& ownGivenUp) {
  const int min = BottleTurn >= 1 ? card::Bottle + 1 : card::Bottle;
  const int max = addedRules.empty() ? card::OwnRule : card::OwnRule + 1;
  bool anyAvailable = false, nonActionAvailable = false;
  for (int c = min; c < max; c++) {
    bool a = typeAvailable(c, ownGivenUp);
    anyAvailable = anyAvailable || a;
    nonActionAvailable = nonActionAvailable || (a && !card::isAction(c));
  }
  if (!anyAvailable) return std::nullopt;
  int code = host.random(min, max);
  // When nothing but actions is left the cap lets an action through.
  const bool cap = numberofActions > kActionCap;
  for (;;) {
    if (cap && card::isAction(code) && nonActionAvailable) {
      numberofActions = 0;
      code = host.random(min, max);
      continue;
    }
    if (typeAvailable(code, ownGivenUp)) return code;
    code = host.random(min, max);
  }
}

// The face of a new card of `code`, before its text.
void GameModel::prepareFace(int code) {
  face.code = code;
  face.subtitle = "";
  face.notFor.clear();
  face.noAlcohol.clear();
  face.bottleShown = false;
  face.textShown = true;
  if (code == card::Rule) {
    face.title = "card_rule";
  } else if (code == card::Never) {
    face.title = "card_never_have_i_ever_name";
    face.subtitle = "card_never_have_i_ever_rule";
  } else if (code == card::Bottle) {
    face.title = "card_bottle_name";
    face.bottleShown = true;
    face.textShown = false;  // until the bottle has stopped
  } else if (card::isAction(code)) {
    numberofActions++;
    face.title = "card_action";
  } else {
    face.title = "added_rules";
  }
}

std::vector<PlayerSwitches> GameModel::switchesOfPlayers() const {
  std::vector<PlayerSwitches> out(playersName.size());
  for (std::size_t i = 0; i < out.size() && i < playersSwitches.size(); i++) out[i] = playersSwitches[i];
  return out;
}

std::optional<std::vector<int>> GameModel::choosePlayers(const std::string& text,
                                                         const std::vector<std::string>& players,
                                                         const std::vector<PlayerSwitches>& switches,
                                                         const CardTags& tags, bool french, DrawHost& host) {
  std::vector<PlayerSwitches> sw(players.size());
  for (std::size_t i = 0; i < sw.size() && i < switches.size(); i++) sw[i] = switches[i];
  RandomDraw random = [&host](int min, int max) { return host.random(min, max); };
  // The names the text asks for, all at once (a couple is chosen as one)...
  int wanted = 0;
  while (wanted < kPlaceholders && contains(text, kPlaceholderNames[wanted])) wanted++;
  std::optional<std::vector<int>> chosen = ::choosePlayers(sw, tags, wanted, random);
  if (!chosen) return std::nullopt;
  std::string filled = text;  // with the names chosen so far in it
  for (std::size_t k = 0; k < chosen->size(); k++)
    filled = fillName(filled, kPlaceholderNames[k], players[std::size_t((*chosen)[k])], french);
  // ...and one more for each placeholder a name brought in.
  for (std::size_t k = chosen->size(); k < std::size_t(kPlaceholders) && contains(filled, kPlaceholderNames[k]); k++) {
    std::optional<int> p = oneMorePlayer(sw, tags, *chosen, random);
    if (!p) return std::nullopt;
    chosen->push_back(*p);
    filled = fillName(filled, kPlaceholderNames[k], players[std::size_t(*p)], french);
  }
  return chosen;
}

// Every placeholder chosen for, in the card text and in the end text.
void GameModel::fillNames(const std::vector<int>& chosen, std::string& text, std::string& endText) const {
  for (std::size_t k = 0; k < chosen.size(); k++) {
    const std::string& name = playersName[std::size_t(chosen[k])];
    text = fillName(text, kPlaceholderNames[k], name, french);
    if (contains(endText, kPlaceholderNames[k])) endText = fillName(endText, kPlaceholderNames[k], name, french);
  }
}

// The queue moves one slot on and takes the card's end text at its back; the
// bottle's cooldown goes down with every completed card.
void GameModel::moveQueue(int code, const std::string& cardText, const std::string& endText) {
  rulesInForce.cardDrawn(!stopRuleArray.empty(), code == card::Rule ? cardText : "", code == card::OwnRule, cardText);
  if (!stopRuleArray.empty()) stopRuleArray.erase(stopRuleArray.begin());
  BottleTurn--;
  stopRuleArray.push_back(endText);
}

// What the card leaves in the game's records.
void GameModel::keep(int code, int index) {
  if (code != card::OwnRule) evening.saw(categoryIndex, french, code, index);
  if (code == card::Bottle) {
    BottleTurn = kBottleCooldown;
    spinBottle = Bottle::Yes;
  } else if (code == card::OwnRule) {
    rounds.push_back("addedRule");
    addedRules.erase(addedRules.begin() + index);
  } else {
    rounds.push_back(roundKey(code, index));
  }
}

// Whether a code can still give a card in this game. A type whose entries are
// all taken (or that the deck lacks) is skipped for the rest of the game.
bool GameModel::typeAvailable(int code, const std::set<std::string>& ownGivenUp) const {
  if (code == card::OwnRule) {
    for (auto& r : addedRules)
      if (!ownGivenUp.count(r)) return true;
    return false;
  }
  const auto* list = listOf(selectedCategory.get(), code);
  if (!list) return false;
  const std::vector<int>& used = usedOf(code);
  int n = drawable(*list, code);
  for (int i = 0; i < n; i++)
    if (!has(used, i)) return true;
  return false;
}

std::vector<int>& GameModel::usedOf(int code) {
  return const_cast<std::vector<int>&>(static_cast<const GameModel*>(this)->usedOf(code));
}

const std::vector<int>& GameModel::usedOf(int code) const {
  return code == card::Bottle  ? usedSpinTheBottle
         : code == card::Never ? usedNeverHaveIEver
         : code == card::Rule  ? usedRules
                               : usedActions;
}
