/*
 * Finds a new card by its words: update rebuilds them from the game's visible labels and compares
 * them with heard_, so the game need not report a draw. Speak writes heard_ too, which keeps
 * update from repeating what a tap has just read. The setting lives in the prefs and is looked up
 * at each use, while voice_ remembers whether the controls are active.
 */
#include "Scripts/ReadAloud.h"

#include "Scripts/GameScript.h"
#include "Scripts/ReturnJSON.h"
#include "platform/engine/engine.h"
#include "platform/engine/prefs.h"
#include "platform/engine/registry.h"

namespace {

// A label's words without its size tags.
std::string plain(const std::string& s) {
  std::string out;
  bool tag = false;
  for (char c : s) {
    // An opening mark drops everything up to the next closing one, or to the end if none follows;
    // a closing mark on its own is kept. "<b>Rule</b>" gives "Rule".
    if (c == '<') tag = true;
    else if (c == '>' && tag) tag = false;
    else if (!tag) out += c;
  }
  return out;
}

void add(std::string& words, const std::string& part) {
  if (part.empty()) return;
  if (!words.empty()) words += ". ";
  words += part;
}

bool shown(const eng::Ref<eng::Text>& t) {
  auto* text = t.get();
  if (!text) return false;
  // Hidden means an alpha of 0 on the label's own PanelGroup; a label without a group counts as
  // shown.
  auto* g = text->gameObject().get<eng::PanelGroup>();
  return !g || g->alpha > 0;
}

}  // namespace

void ReadAloud::start() {
  lang_ = ReturnJSON::currentLanguage() == "fr" ? "fr" : "en";
  showSetting();
}

std::string ReadAloud::cardWords(bool withEnd) const {
  auto* g = game.get();
  if (!g || !g->running() || g->waitingForCards() || g->cardsShown == 0) return "";
  std::string words;
  if (shown(g->titleText)) add(words, plain(g->titleText->text));
  if (shown(g->descriptionText)) add(words, plain(g->descriptionText->text));
  if (withEnd && g->lastCard.code == 0) add(words, ReturnJSON::getTranslationForKey("rule_over"));
  return words;
}

void ReadAloud::Speak() {
  std::string words = cardWords();
  heard_ = words;
  if (!words.empty()) eng::device().speak(words, lang_);
}

void ReadAloud::ToggleEveryCard() {
  bool on = !eng::prefs().getInt(kPrefKey, 0);
  eng::prefs().setInt(kPrefKey, on ? 1 : 0);
  showSetting();
  // Reads the present card at once, and since Speak records it, update does not say it again.
  if (on) Speak();
}

void ReadAloud::showSetting() {
  auto* o = everyCard.get();
  if (!o) return;
  bool on = eng::prefs().getInt(kPrefKey, 0) != 0;
  if (auto* b = o->get<eng::Button>())
    b->label = ReturnJSON::getTranslationForKey(on ? "a11y_read_every_on" : "a11y_read_every_off");
  if (auto* img = o->get<eng::Image>())
    img->color = on ? eng::Color{1, 0.808f, 0.329f, 1} : eng::Color{0.114f, 0.082f, 0.188f, 0.8f};
}

void ReadAloud::update() {
  auto* g = game.get();
  if (!g) return;
  // A card drawn behind a panel (the next player, the question before
  // leaving) is said once the game goes on.
  bool paused = eng::time().timeScale != 1;
  // Stands before the running check so that the announcer is emptied when no game runs, as
  // cardWords then gives "". During a pause it keeps its earlier text.
  if (auto* a = announcer.get(); a && !paused) a->text = cardWords(false);
  if (!g->running()) return;
  // The page may list its voices late: looked at again while a game shows.
  int voice = eng::device().canSpeak(lang_) ? 1 : 0;
  // voice_ starts at -1, so the first pass sets both controls either way; later passes touch them
  // only on a change.
  if (voice != voice_) {
    voice_ = voice;
    for (auto* r : {&speaker, &everyCard})
      if (auto* o = r->get()) o->setActive(voice);
  }
  // Leaves heard_ as it is during a pause, so a card drawn meanwhile still counts as new
  // afterwards.
  if (!voice || paused) return;
  std::string words = cardWords();
  if (words == heard_) return;
  // Recorded even with the setting off, so the card is let go, not read late. Empty words are
  // recorded too, so the same card showing again after a gap counts as new.
  heard_ = words;
  if (!words.empty() && eng::prefs().getInt(kPrefKey, 0)) eng::device().speak(words, lang_);
}

void registerReadAloud() {
  eng::TypeBuilder<ReadAloud>("ReadAloud")
      .field<&ReadAloud::game>("game")
      .field<&ReadAloud::speaker>("speaker")
      .field<&ReadAloud::everyCard>("everyCard")
      .field<&ReadAloud::announcer>("announcer")
      .handler<&ReadAloud::Speak>("Speak")
      .handler<&ReadAloud::ToggleEveryCard>("ToggleEveryCard");
}
