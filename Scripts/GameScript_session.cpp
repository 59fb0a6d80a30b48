// The running game in the tab's session record: everything a reload needs to
// show the same card with the same draw ahead (see SessionKeeper).
#include "Scripts/GameScript.h"
#include "Scripts/ReturnJSON.h"
#include "platform/engine/engine.h"

using eng::Json;

namespace {

// A fingerprint of a deck's texts: a record saved with other cards (another
// build, another language) would point at the wrong entries.
std::string deckPrint(const GameCategory& deck) {
  std::uint64_t h = 1469598103934665603ull;
  auto add = [&](const std::string& s) {
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    h = (h ^ 0xff) * 1099511628211ull;
  };
  for (const auto* list : {&deck.Spin_the_Bottle, &deck.Never_Have_I_Ever, &deck.Rule, &deck.Action}) {
    add(list->has_value() ? eng::decimal((*list)->size()) : "-");
    if (list->has_value())
      for (auto& s : **list) add(s);
  }
  std::string out(16, '0');
  for (int i = 15; i >= 0; i--, h >>= 4) out[std::size_t(i)] = "0123456789abcdef"[h & 15];
  return out;
}

float alphaOf(eng::ObjectRef o) {
  auto* obj = o.get();
  auto* g = obj ? obj->get<eng::PanelGroup>() : nullptr;
  return g ? g->alpha : 1.0f;
}

std::string textOf(const eng::Ref<eng::Text>& t) { return t ? t->text : std::string(); }

void setText(const eng::Ref<eng::Text>& t, const std::string& s) {
  if (auto* x = t.get()) x->text = s;
}

// Typed reads that never throw (the web build has no exceptions): false,
// leaving `out` alone, when the key is missing or of another type.
bool take(const Json& j, int& out) {
  if (!j.IsInt()) return false;
  out = j.GetInt();
  return true;
}
bool take(const Json& j, bool& out) {
  if (!j.IsBool()) return false;
  out = j.GetBool();
  return true;
}
bool take(const Json& j, float& out) {
  if (!j.IsNumber()) return false;
  out = j.GetFloat();
  return true;
}
bool take(const Json& j, std::string& out) {
  if (!j.IsString()) return false;
  out = eng::str(j);
  return true;
}
template <class T>
bool take(const Json& j, std::vector<T>& out) {
  if (!j.IsArray()) return false;
  std::vector<T> v(j.Size());
  for (rapidjson::SizeType i = 0; i < j.Size(); i++)
    if (!take(j[i], v[i])) return false;
  out = std::move(v);
  return true;
}
template <class T>
bool read(const Json& j, const char* key, T& out) {
  const Json* v = eng::member(j, key);
  return v && take(*v, out);
}

bool indexesFit(const std::vector<int>& used, const GameCategory::List& list) {
  for (int i : used)
    if (!list.has_value() || i < 0 || i >= int(list->size())) return false;
  return true;
}

}  // namespace

bool GameScript::writeSession(eng::JsonWriter& w) const {
  if (!inGame || !selectedCategory) return false;
  // The deck's fingerprint is worked out once per game.
  static const GameCategory* printed = nullptr;
  static std::string print;
  if (printed != selectedCategory) {
    printed = selectedCategory;
    print = deckPrint(*selectedCategory);
  }
  // A bottle that was turning comes back waiting for its spin.
  std::string spin = spinBottle == "rotate" ? "yes" : spinBottle;
  bool next = nextPlayerToRead && nextPlayerToRead->alpha > 0;
  using eng::write;
  w.StartObject();
  write(w, "actions", numberofActions);
  write(w, "bottleTurn", BottleTurn);
  write(w, "cards", numberOfCards);
  write(w, "category", categoryIndex);
  write(w, "deck", print);
  w.Key("face");
  w.StartObject();
  w.Key("bg");
  if (auto* img = gameObject().get<eng::Image>())
    write(w, std::vector<float>{img->color.r, img->color.g, img->color.b, img->color.a});
  else w.Null();
  write(w, "bottleShown", alphaOf(bottleImage) > 0);
  write(w, "sub", textOf(subdescriptionText));
  write(w, "text", textOf(descriptionText));
  write(w, "textShown", descriptionText ? alphaOf(descriptionText->gameObject().ref()) > 0 : true);
  write(w, "title", textOf(titleText));
  write(w, "titleShown", titleText ? alphaOf(titleText->gameObject().ref()) > 0 || spin == "yes" : true);
  w.EndObject();
  w.Key("last");
  w.StartArray();
  write(w, lastCard.code);
  write(w, lastCard.index);
  write(w, lastCard.text);
  write(w, lastCard.endText);
  w.EndArray();
  w.Key("next");
  if (next) write(w, std::vector<std::string>{textOf(txt_up_nextPlayerToRead), textOf(txt_down_nextPlayerToRead)});
  else w.Null();
  write(w, "own", addedRules);
  write(w, "players", playersName);
  write(w, "rounds", rounds);
  write(w, "rows", playersCount);
  write(w, "shown", cardsShown);
  write(w, "side", eng::device().orientation() == eng::Orientation::LandscapeRight ? "right" : "left");
  write(w, "spin", spin);
  write(w, "stops", stopRuleArray);
  write(w, "used", std::vector<std::vector<int>>{usedSpinTheBottle, usedNeverHaveIEver, usedRules, usedActions});
  w.EndObject();
  return true;
}

bool GameScript::resume(const Json& j) {
  if (!j.IsObject()) return false;
  int category = -1;
  std::string print, spin;
  if (!read(j, "category", category) || !read(j, "deck", print) || !read(j, "spin", spin)) return false;
  if (spin != "no" && spin != "yes") return false;
  auto kept = ReturnJSON::ReadingDeck(category);
  if (!kept) return false;
  const GameCategory& deck = *kept;
  if (deckPrint(deck) != print) return false;

  std::vector<std::vector<int>> used;
  std::vector<std::string> players, own, stops, roundList;
  int rows = 0, cards = 0, actions = 0, turn = 0, shown = 0;
  if (!read(j, "used", used) || used.size() != 4 || !read(j, "players", players) || !read(j, "rows", rows) ||
      !read(j, "cards", cards) || !read(j, "actions", actions) || !read(j, "bottleTurn", turn) ||
      !read(j, "own", own) || !read(j, "stops", stops) || !read(j, "rounds", roundList) || !eng::member(j, "face") ||
      !eng::member(j, "face")->IsObject())
    return false;
  if (!indexesFit(used[0], deck.Spin_the_Bottle) || !indexesFit(used[1], deck.Never_Have_I_Ever) ||
      !indexesFit(used[2], deck.Rule) || !indexesFit(used[3], deck.Action) || rows < 0 || rows > 10 ||
      players.size() > 10 || cards < 0 || roundList.size() > 60 || stops.size() > 20)
    return false;
  std::string title, text, sub;
  bool titleShown = true, textShown = true, bottleShown = false;
  std::vector<float> bg;
  const Json& face = *eng::member(j, "face");
  read(face, "title", title);
  read(face, "text", text);
  read(face, "sub", sub);
  read(face, "titleShown", titleShown);
  read(face, "textShown", textShown);
  read(face, "bottleShown", bottleShown);
  read(face, "bg", bg);

  deck_ = kept;
  selectedCategory = deck_.get();
  categoryIndex = category;
  playersName = players;
  playersCount = rows;
  usedSpinTheBottle = used[0];
  usedNeverHaveIEver = used[1];
  usedRules = used[2];
  usedActions = used[3];
  addedRules = own;
  stopRuleArray = stops;
  rounds = roundList;
  numberOfCards = cards;
  numberofActions = actions;
  BottleTurn = turn;
  spinBottle = spin;
  restSerial_++;
  read(j, "shown", shown);
  cardsShown = shown;
  redraws = 0;
  ranOut = false;
  lastCard = {};
  if (const Json* it = eng::member(j, "last"); it && it->IsArray() && it->Size() == 4) {
    take((*it)[0], lastCard.code);
    take((*it)[1], lastCard.index);
    take((*it)[2], lastCard.text);
    take((*it)[3], lastCard.endText);
  }

  inGame = true;
  // The side the players had turned the game to, from the side a game starts on.
  eng::device().setOrientation(eng::Orientation::LandscapeLeft);
  std::string side;
  if (read(j, "side", side) && side == "right") eng::device().setOrientation(eng::Orientation::LandscapeRight);
  eng::device().keepAwake(true);
  setText(titleText, title);
  setText(descriptionText, text);
  setText(subdescriptionText, sub);
  if (auto* img = gameObject().get<eng::Image>(); img && bg.size() == 4) img->color = {bg[0], bg[1], bg[2], bg[3]};
  setAlpha(titleText, titleShown ? 1 : 0);
  setAlpha(descriptionText, textShown ? 1 : 0);
  setAlpha(bottleImage, bottleShown || spin == "yes" ? 1 : 0);
  if (spin == "yes")
    if (auto* b = bottleImage.get()) {
      b->rect().rotation = {0, 0, 0};
      if (auto* body = bottleBody()) body->setAngularVelocity(0);
    }
  if (endGamePanel) {
    endGamePanel->alpha = 0;
    endGamePanel->blocksInput = false;
  }
  if (titleIcon) titleIcon->alpha = 0;

  std::vector<std::string> next;
  if (read(j, "next", next) && next.size() == 2) {
    setText(txt_up_nextPlayerToRead, next[0]);
    setText(txt_down_nextPlayerToRead, next[1]);
    panelPaused_ = true;
    scaleBeforePanel_ = 1;
    eng::time().timeScale = 0;
    if (nextPlayerToRead) {
      nextPlayerToRead->alpha = 1;
      nextPlayerToRead->blocksInput = true;
    }
  }
  cardShownAt_ = eng::time().realTime;
  return true;
}
