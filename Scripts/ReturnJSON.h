// Reads the game's JSON data: the card content (one deck per category) and
// the translation table. Static members only.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Scripts/GameCategory.h"

using DeckList = std::vector<GameCategory>;

class ReturnJSON {
 public:
  // The decks of the last load, in file order. Every load makes a new list;
  // a list handed out earlier keeps its decks.
  static std::shared_ptr<const DeckList> data;

  // Loads the content file `locationOfFile` ("Json_ENG" or "Json_FR").
  // Returns nullptr when the resource is missing (data is then untouched);
  // text that is not a list of decks leaves data as a new empty list. A card
  // list holding anything but texts makes the text no list of decks.
  static std::shared_ptr<const DeckList> ReadingJSon(const std::string& locationOfFile);
  // The content file of the device's language.
  static std::string contentFile();

  // One deck, as a game reads it. The web build writes each deck of a
  // content file in a file of its own ("Json_ENG_1" for the first), so that
  // the page downloads only the deck a game needs; natively the decks come
  // from the content file. Deck `category` counts from 0.
  static std::string deckFile(int category);
  // Whether deck `category` of the device's language is still on its way.
  static bool deckComing(int category);
  // Deck `category` of the device's language, from its own file where there
  // is one, else from the content file; nullptr when neither has it or the
  // deck holds no card at all. The deck is never changed once handed out.
  static std::shared_ptr<const GameCategory> ReadingDeck(int category);
  // Reads deck `category` ahead of a game, at a quiet moment, so that the
  // game's start only takes it. What a load returns is the same.
  static void Prepare(int category);

  // Loads the translation table once and picks the language from the device.
  static void ReadingTranslationJson(const std::string& locationOfFile);
  // The text of a key in the current language. A key missing in French falls
  // back to its English text; a key missing in both gives the key itself.
  static std::string getTranslationForKey(const std::string& key1);

  static const std::string& currentLanguage() { return language; }
  static void ProcessJSON(const std::string& jsonString);

 private:
  static std::string translationString;
  static std::string language;
  // Parsed once at load: the lookup reads these instead of parsing again.
  static std::map<std::string, std::string> current, english;
  // The decks of the last text read, for the next load of the same text.
  static std::string readText;
  static DeckList readDecks;
  static const DeckList& decksOf(const std::string& text);  // read again only for a new text
  // The deck of a deck file's text, read again only for a new text.
  static std::shared_ptr<const GameCategory> deckOf(int category, const std::string& file, const std::string& text);
  static void read(const std::string& text, DeckList& out);
};
