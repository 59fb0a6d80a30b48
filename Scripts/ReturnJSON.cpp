#include "Scripts/ReturnJSON.h"

#include "platform/engine/engine.h"
#include "platform/engine/json.h"

// Starts as an empty list, not null, so it can be dereferenced before any load.
std::shared_ptr<const DeckList> ReturnJSON::data = std::make_shared<DeckList>();
std::string ReturnJSON::translationString;
std::string ReturnJSON::language;
std::map<std::string, std::string> ReturnJSON::current, ReturnJSON::english;
std::string ReturnJSON::readText;
DeckList ReturnJSON::readDecks;

// A deck held by a list of its own: the list's kind of shared pointer
// serves, which costs the wasm less than one for a deck.
static std::shared_ptr<const GameCategory> alone(GameCategory deck) {
  auto list = std::make_shared<DeckList>();
  list->push_back(std::move(deck));
  return std::shared_ptr<const GameCategory>(list, &list->front());
}

static bool hasCards(const GameCategory& c);

std::string ReturnJSON::contentFile() { return eng::device().isFrench() ? "Json_FR" : "Json_ENG"; }

std::string ReturnJSON::deckFile(int category) { return contentFile() + "_" + eng::decimal(category + 1); }

bool ReturnJSON::deckComing(int category) {
  return (category >= 0 && eng::device().textComing(deckFile(category))) || eng::device().textComing(contentFile());
}

void ReturnJSON::Prepare(int category) {
  if (category < 0) return;
  if (auto text = eng::device().loadText(deckFile(category))) deckOf(category, deckFile(category), *text);
  else if (auto whole = eng::device().loadText(contentFile())) decksOf(*whole);
}

std::shared_ptr<const GameCategory> ReturnJSON::ReadingDeck(int category) {
  if (category < 0) return nullptr;
  std::string file = deckFile(category);
  if (auto text = eng::device().loadText(file)) return deckOf(category, file, *text);
  auto text = eng::device().loadText(contentFile());
  if (!text) return nullptr;
  const DeckList& decks = decksOf(*text);
  if (category >= int(decks.size()) || !hasCards(decks[std::size_t(category)])) return nullptr;
  return alone(decks[std::size_t(category)]);
}

const DeckList& ReturnJSON::decksOf(const std::string& text) {
  // Compares the content, not the file name, so new content under the same name is read again.
  // Text that fails to parse is remembered as well, with an empty deck list.
  if (text != readText) {
    read(text, readDecks);
    readText = text;
  }
  return readDecks;
}

std::shared_ptr<const DeckList> ReturnJSON::ReadingJSon(const std::string& locationOfFile) {
  auto text = eng::device().loadText(locationOfFile);
  if (!text) return nullptr;
  ProcessJSON(*text);
  return data;
}

// A list's texts as shown, their tags beside them. A list with anything but
// texts in it is no list of cards: dropping the entry would shift the indices
// after it, so the deck is refused whole. A bad tag group is cut off all the
// same and logged; `clinko check` refuses it.
static bool readList(const eng::Json& deck, const char* name, GameCategory::List& out, std::vector<CardTags>& tags) {
  const eng::Json* list = eng::member(deck, name);
  if (!list || list->IsNull()) return true;  // absent, not empty
  if (!list->IsArray()) return false;
  std::vector<std::string> texts;
  for (auto& e : list->GetArray()) {
    if (!e.IsString()) return false;
    TaggedText t = splitTags(eng::str(e));
    if (!t.error.empty()) eng::log(std::string(name) + " " + eng::decimal(texts.size()) + ": " + t.error);
    texts.push_back(std::move(t.text));
    tags.push_back(t.tags);
  }
  out = std::move(texts);
  return true;
}

static std::optional<GameCategory> readDeck(const eng::Json& deck) {
  GameCategory c;
  if (readList(deck, "Spin_the_Bottle", c.Spin_the_Bottle, c.tags.Spin_the_Bottle) &&
      readList(deck, "Never_Have_I_Ever", c.Never_Have_I_Ever, c.tags.Never_Have_I_Ever) &&
      readList(deck, "Rule", c.Rule, c.tags.Rule) && readList(deck, "Action", c.Action, c.tags.Action))
    return c;
  return std::nullopt;
}

// A deck without a single card gives a game nothing to show.
static bool hasCards(const GameCategory& c) {
  for (auto* list : {&c.Spin_the_Bottle, &c.Never_Have_I_Ever, &c.Rule, &c.Action})
    if (*list && !(*list)->empty()) return true;
  return false;
}

namespace {
struct ReadDeck {
  std::string file, text;
  std::shared_ptr<const GameCategory> deck;
};
std::vector<ReadDeck> readDeckFiles;  // by deck
}  // namespace

std::shared_ptr<const GameCategory> ReturnJSON::deckOf(int category, const std::string& file, const std::string& text) {
  if (readDeckFiles.size() <= std::size_t(category)) readDeckFiles.resize(std::size_t(category) + 1);
  ReadDeck& kept = readDeckFiles[std::size_t(category)];
  if (!kept.deck || kept.file != file || kept.text != text) {
    kept = {};
    eng::JsonDoc doc;
    // A deck file is one deck's object; anything else is no deck.
    if (!eng::parseJson(doc, text) || !doc.IsObject()) return nullptr;
    auto deck = readDeck(doc);
    if (!deck || !hasCards(*deck)) return nullptr;
    kept = {file, text, alone(std::move(*deck))};
  }
  return kept.deck;
}

void ReturnJSON::ProcessJSON(const std::string& jsonString) {
  auto fresh = std::make_shared<DeckList>();
  data = fresh;
  *fresh = decksOf(jsonString);
}

void ReturnJSON::read(const std::string& text, DeckList& out) {
  out.clear();
  // Parsed without exceptions so that the web build behaves the same.
  eng::JsonDoc doc;
  if (!eng::parseJson(doc, text) || !doc.IsArray()) return;
  for (auto& deck : doc.GetArray()) {
    auto read = deck.IsObject() ? readDeck(deck) : std::nullopt;
    if (!read) {
      out.clear();  // not a list of decks: no deck at all
      return;
    }
    out.push_back(std::move(*read));
  }
}

static void readLanguage(const eng::Json& root, const std::string& code, std::map<std::string, std::string>& out) {
  // Cleared first, so a language absent from the table leaves an empty map and lookups move on to
  // their fallback.
  out.clear();
  const eng::Json* texts = eng::member(root, code);
  if (!texts || !texts->IsObject()) return;
  for (auto* m : eng::members(*texts))
    if (m->value.IsString()) out[eng::str(m->name)] = eng::str(m->value);
}

void ReturnJSON::ReadingTranslationJson(const std::string& locationOfFile) {
  auto text = eng::device().loadText(locationOfFile);
  translationString = text ? *text : "";
  if (!text) eng::log("translation file '" + locationOfFile + "' not found");
  eng::log(eng::languageName(eng::device().language()));
  language = eng::device().language() == eng::SystemLanguage::French ? "fr" : "en";
  eng::log("language = " + language);

  eng::JsonDoc root;
  bool parsed = eng::parseJson(root, translationString);
  // Emptied before the check below, so a failed load keeps no texts of an earlier one and lookups
  // return their keys.
  current.clear();
  english.clear();
  if (!parsed || !root.IsObject()) {
    if (text) eng::log("translation file '" + locationOfFile + "' is not a JSON object");
    return;
  }
  readLanguage(root, language, current);
  // On a device that is not French both maps are read from the "en" section.
  readLanguage(root, "en", english);
}

std::string ReturnJSON::getTranslationForKey(const std::string& key1) {
  std::string text = key1;
  if (auto it = current.find(key1); it != current.end()) text = it->second;
  else if (auto en = english.find(key1); en != english.end()) text = en->second;
  eng::log("translation for " + language + " " + key1 + " is: " + text);
  return text;
}
