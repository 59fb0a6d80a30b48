// The running game in the tab's session record: everything a reload needs to
// show the same card with the same draw ahead (see SessionKeeper).
#include "Scripts/GameRecord.h"
#include "Scripts/GameScript.h"
#include "Scripts/ReturnJSON.h"
#include "Scripts/Sips.h"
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

}  // namespace

bool GameScript::writeSession(eng::JsonWriter& w) const {
  if (!inGame || !selectedCategory) return false;
  // The deck's fingerprint is worked out once per game.
  static const GameCategory* printed = nullptr;
  static std::string print;
  if (printed != selectedCategory.get()) {
    printed = selectedCategory.get();
    print = deckPrint(*selectedCategory);
  }
  w.StartObject();
  eng::write(w, "deck", print);
  eng::write(w, "side", eng::device().orientation() == eng::Orientation::LandscapeRight ? "right" : "left");
  if (tableMode) eng::write(w, "table", true);
  if (timer.seconds > 0 && timer.card == cardsShown)
    eng::write(w, "timer", std::vector<int>{timer.seconds, timer.left, timer.running ? 1 : 0});
  // A bottle that was turning comes back waiting for its spin.
  if (spinBottle == Bottle::Rotate) game_record::writeFields(w, resting());
  else game_record::writeFields(w, model());
  w.EndObject();
  return true;
}

bool GameScript::resume(const Json& j) {
  if (!j.IsObject()) return false;
  GameModel m;
  std::string print;
  const Json* deckPrinted = eng::member(j, "deck");
  if (!deckPrinted || !deckPrinted->IsString()) return false;
  print = eng::str(*deckPrinted);
  if (std::string bad = game_record::readFields(j, m); !bad.empty()) {
    eng::log("session game: no readable \"" + bad + "\"");
    return false;
  }
  auto kept = ReturnJSON::ReadingDeck(m.categoryIndex);
  if (!kept || deckPrint(*kept) != print) return false;
  m.selectedCategory = DeckRef(std::move(kept));
  m.french = ReturnJSON::currentLanguage() == "fr";
  m.neverSips = sipMention(ReturnJSON::getTranslationForKey("card_never_have_i_ever_rule"), m.french).sips;
  if (!game_record::fitsDeck(m)) return false;

  model() = std::move(m);
  undo_.clear();
  restSerial_++;
  inGame = true;
  // The side the players had turned the game to, from the side a game starts on.
  eng::device().setOrientation(eng::Orientation::LandscapeLeft);
  if (const Json* s = eng::member(j, "side"); s && eng::is(*s, "right"))
    eng::device().setOrientation(eng::Orientation::LandscapeRight);
  const Json* table = eng::member(j, "table");
  tableMode = table && table->IsBool() && table->GetBool();
  timer = {};
  if (const Json* t = eng::member(j, "timer");
      t && t->IsArray() && t->Size() == 3 && (*t)[0].IsInt() && (*t)[1].IsInt() && (*t)[2].IsInt()) {
    int seconds = (*t)[0].GetInt(), left = (*t)[1].GetInt();
    if (seconds >= kTimerMin && seconds <= kTimerMax && left >= 0 && left <= seconds)
      timer = {cardsShown, seconds, left, (*t)[2].GetInt() == 1 && left > 0};
  }
  eng::device().keepAwake(true);
  if (auto* body = bottleBody()) body->setAngularVelocity(0);
  showFace();
  if (endGamePanel) {
    endGamePanel->alpha = 0;
    endGamePanel->blocksInput = false;
  }
  if (titleIcon) titleIcon->alpha = 0;
  if (nextPlayerText >= 0) {
    panelPaused_ = true;
    scaleBeforePanel_ = 1;
    showNextPlayerPanel();
  }
  cardShownAt_ = eng::time().realTime;
  return true;
}
