// The card draw: the opening checks, then the thirteen steps that pick and
// show the next card, with a redraw whenever a card is given up.
#include <algorithm>

#include "Scripts/FrenchNames.h"
#include "Scripts/GameScript.h"
#include "Scripts/ReturnJSON.h"
#include "platform/engine/engine.h"

namespace {

const eng::Color kRuleColour{1, 0.80784315f, 0.32941177f, 1};
const eng::Color kNeverColour{0.3647059f, 0.6117647f, 0.9254902f, 1};
const eng::Color kBottleColour{0.9254902f, 0.5294118f, 0.7529412f, 1};
const eng::Color kActionColour{0.30980393f, 0.75686276f, 0.9137255f, 1};
const eng::Color kOwnRuleColour{0.9411765f, 0.34117648f, 0.31764707f, 1};

// A redraw spends an entry or sets an own rule aside, so a request ends; this
// bound only guards against a fault.
constexpr int kMaxAttempts = 100000;

bool isAction(int code) { return code >= 4 && code <= 10; }

bool contains(const std::string& s, const char* what) { return s.find(what) != std::string::npos; }

// The card face writes through this, so a scene without one of the labels
// still plays.
void setText(const eng::Ref<eng::Text>& label, const std::string& text) {
  if (auto* t = label.get()) t->text = text;
}

bool has(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }

}  // namespace

// The list a code draws from, or null when the deck lacks it.
static const std::vector<std::string>* listOf(const GameCategory* deck, int code) {
  if (!deck) return nullptr;
  const GameCategory::List* l = code == 1   ? &deck->Spin_the_Bottle
                                : code == 2 ? &deck->Never_Have_I_Ever
                                : code == 3 ? &deck->Rule
                                            : &deck->Action;
  return l->has_value() ? &**l : nullptr;
}

// Entries of a list that can be drawn: a last rule without its end text is
// never drawn.
static int drawable(const std::vector<std::string>& list, int code) {
  int n = int(list.size());
  return code == 3 ? n - n % 2 : n;
}

// Whether a code can still give a card in this game. A type whose entries are
// all taken (or that the deck lacks) is skipped for the rest of the game.
bool GameScript::typeAvailable(int code, const std::set<std::string>& ownGivenUp) const {
  if (code == 11) {
    for (auto& r : addedRules)
      if (!ownGivenUp.count(r)) return true;
    return false;
  }
  const auto* list = listOf(selectedCategory, code);
  if (!list) return false;
  const std::vector<int>& used = code == 1   ? usedSpinTheBottle
                                 : code == 2 ? usedNeverHaveIEver
                                 : code == 3 ? usedRules
                                             : usedActions;
  int n = drawable(*list, code);
  for (int i = 0; i < n; i++)
    if (!has(used, i)) return true;
  return false;
}

void GameScript::chooseOneOption() {
  std::set<std::string> ownGivenUp;  // own rules given up during this request
  for (int attempt = 0; attempt < kMaxAttempts; attempt++) {
    // Opening checks, run again on every redraw.
    if (numberOfCards == 10 || numberOfCards == 30 || numberOfCards == 50) showNextPlayerPanel();
    if (rounds.size() >= 60) {
      showEndOfGame();
      return;
    }
    Outcome o = draw(ownGivenUp);
    if (o == Outcome::Shown) {
      cardShownAt_ = eng::time().realTime;
      return;
    }
    if (o == Outcome::NoCard) {
      eng::log("no card left in this deck");
      ranOut = true;
      showEndOfGame();
      return;
    }
    redraws++;
  }
  ranOut = true;
  showEndOfGame();
}

GameScript::Outcome GameScript::draw(std::set<std::string>& ownGivenUp) {
  auto* bg = gameObject().get<eng::Image>();
  // 1.
  eng::log("players " + eng::decimal(playersCount));
  eng::log("stop rule count" + eng::decimal(stopRuleArray.size()));

  // 2. A stop card due now.
  std::string front = stopRuleArray.empty() ? "" : stopRuleArray[0];
  if (!front.empty()) {
    if (bg) bg->color = kRuleColour;
    setText(titleText, "");
    setText(descriptionText, front);
    setText(subdescriptionText, "");
    stopRuleArray[0] = "";
    rulesInForce.stopCardShown();
    lastCard = {0, -1, front, ""};
    cardsShown++;
    return Outcome::Shown;
  }

  // 3. Type draw.
  eng::log("stop rule nothing");
  int min = BottleTurn >= 1 ? 2 : 1;
  int max = addedRules.empty() ? 11 : 12;
  bool anyAvailable = false, nonActionAvailable = false;
  for (int c = min; c < max; c++) {
    bool a = typeAvailable(c, ownGivenUp);
    anyAvailable = anyAvailable || a;
    nonActionAvailable = nonActionAvailable || (a && !isAction(c));
  }
  if (!anyAvailable) return Outcome::NoCard;
  int code = eng::random(min, max);
  // 4. Action cap, then skip types that have nothing left. When nothing but
  // actions is left the cap lets an action through.
  const bool cap = numberofActions > 7;
  for (;;) {
    if (cap && isAction(code) && nonActionAvailable) {
      numberofActions = 0;
      code = eng::random(min, max);
      continue;
    }
    if (typeAvailable(code, ownGivenUp)) break;
    code = eng::random(min, max);
  }

  // 5. Prepare the face.
  setText(subdescriptionText, "");
  setAlpha(bottleImage, 0);
  setAlpha(descriptionText, 1);

  // 6. Face by type.
  if (code == 3) {
    if (bg) bg->color = kRuleColour;
    setText(titleText, ReturnJSON::getTranslationForKey("card_rule"));
  } else if (code == 2) {
    if (bg) bg->color = kNeverColour;
    setText(titleText, ReturnJSON::getTranslationForKey("card_never_have_i_ever_name"));
    setText(subdescriptionText, ReturnJSON::getTranslationForKey("card_never_have_i_ever_rule"));
  } else if (code == 1) {
    if (bg) bg->color = kBottleColour;
    setText(titleText, ReturnJSON::getTranslationForKey("card_bottle_name"));
    setAlpha(bottleImage, 1);
    if (auto* b = bottleImage.get()) b->rect().rotation = {0, 0, 0};
    setAlpha(descriptionText, 0);
  } else if (isAction(code)) {
    numberofActions++;
    if (bg) bg->color = kActionColour;
    setText(titleText, ReturnJSON::getTranslationForKey("card_action"));
  } else {
    if (bg) bg->color = kOwnRuleColour;
    setText(titleText, ReturnJSON::getTranslationForKey("added_rules"));
  }

  // 7. Index pick.
  int index = 0;
  std::string cardText, endText;
  if (code == 11) {
    // Own rules set aside in this request are not picked again.
    std::vector<int> open;
    for (int i = 0; i < int(addedRules.size()); i++)
      if (!ownGivenUp.count(addedRules[std::size_t(i)])) open.push_back(i);
    index = ownGivenUp.empty() ? eng::random(0, int(addedRules.size()))
                               : open[std::size_t(eng::random(0, int(open.size())))];
    cardText = addedRules[std::size_t(index)];
  } else {
    const auto& list = *listOf(selectedCategory, code);
    std::vector<int>& used = code == 1   ? usedSpinTheBottle
                             : code == 2 ? usedNeverHaveIEver
                             : code == 3 ? usedRules
                                         : usedActions;
    int n = drawable(list, code);
    do index = eng::random(0, n);
    while (has(used, index));
    if (code != 3) used.push_back(index);

    // 8. Repeat guard.
    std::string key = eng::decimal(code) + "," + eng::decimal(index);
    if (std::find(rounds.begin(), rounds.end(), key) != rounds.end()) return Outcome::Redraw;

    // 9. Texts.
    if (code == 3) {
      int first = index % 2 ? index - 1 : index;
      cardText = list[std::size_t(first)];
      endText = list[std::size_t(first + 1)];
      usedRules.push_back(first);
      usedRules.push_back(first + 1);
    } else {
      cardText = list[std::size_t(index)];
    }
  }

  // 10. Names.
  int m = int(playersName.size());
  auto giveUp = [&] {
    if (code == 11) ownGivenUp.insert(cardText);
    return Outcome::Redraw;
  };
  std::string ownText = cardText;
  const bool french = ReturnJSON::currentLanguage() == "fr";
  if (contains(cardText, "xx1")) {
    if (m < 1) return giveUp();
    int p1 = eng::random(0, m);
    cardText = fillName(cardText, "xx1", playersName[std::size_t(p1)], french);
    if (contains(endText, "xx1")) endText = fillName(endText, "xx1", playersName[std::size_t(p1)], french);
    if (contains(cardText, "xx2")) {
      if (m < 2) {
        cardText = ownText;
        return giveUp();
      }
      int p2 = p1;
      while (p2 == p1) p2 = eng::random(0, m);
      cardText = fillName(cardText, "xx2", playersName[std::size_t(p2)], french);
      if (contains(endText, "xx2")) endText = fillName(endText, "xx2", playersName[std::size_t(p2)], french);
      if (contains(cardText, "xx3")) {
        if (m < 3) {
          cardText = ownText;
          return giveUp();
        }
        int p3 = p1;
        while (p3 == p1 || p3 == p2) p3 = eng::random(0, m);
        cardText = fillName(cardText, "xx3", playersName[std::size_t(p3)], french);
        if (contains(endText, "xx3")) endText = fillName(endText, "xx3", playersName[std::size_t(p3)], french);
      }
    }
  }

  // 11. Show.
  setText(descriptionText, cardText);

  // 12. Queue and cooldown.
  rulesInForce.cardDrawn(!stopRuleArray.empty(), code == 3 ? cardText : "", code == 11, cardText);
  if (!stopRuleArray.empty()) stopRuleArray.erase(stopRuleArray.begin());
  BottleTurn--;
  stopRuleArray.push_back(endText);

  // 13. Bookkeeping.
  if (code == 1) {
    BottleTurn = 30;
    spinBottle = "yes";
  } else if (code == 11) {
    rounds.push_back("addedRule");
    addedRules.erase(addedRules.begin() + index);
  } else {
    rounds.push_back(eng::decimal(code) + "," + eng::decimal(index));
  }
  lastCard = {code, index, cardText, endText};
  cardsShown++;
  return Outcome::Shown;
}
