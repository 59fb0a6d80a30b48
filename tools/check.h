// Internals of clinko check, shared by its files and its tests: the problem
// report, the careful JSON reader and the rules for single texts.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "Scripts/CardTags.h"

namespace check {

struct Report {
  std::vector<std::string> problems;
  void add(const std::string& s) { problems.push_back(s); }
};

// `s` with control characters written as \n, \t or \xNN, so that a key or a
// text from a file cannot drive the terminal.
std::string printable(const std::string& s);

// Reads a JSON file as a regular file of a bounded size; reports (under the
// name `shown`) why it cannot be read, a syntax error with its line and
// column, nesting deeper than `maxDepth` and keys given twice in one object.
bool readJson(const std::filesystem::path& p, const std::string& shown, nlohmann::json& out, Report& r,
              int maxDepth = 64);
bool parseJson(const std::string& text, const std::string& shown, nlohmann::json& out, Report& r, int maxDepth = 64);

// Rules for one text. Each returns the problems it finds ("" or none: fine).
std::vector<std::string> frenchTypography(const std::string& text);
std::string straightApostrophe(const std::string& text);
std::string sipWithoutAlternative(const std::string& text, bool french);
std::string labelPrefix(const std::string& text);
// Lowercased, without placeholders and punctuation, whitespace folded: two
// texts that read the same to the table compare equal.
std::string normalised(const std::string& text);

// What a card asks of the players (tags read from its text): problems of one
// card as the table sees it, of every card of a language's decks, and the
// repeats among them (near-duplicates, a template used more than three times
// in a deck).
constexpr double kNearDuplicate = 0.6;  // share of content words, above which two cards repeat each other
std::vector<std::string> lintCard(const std::string& list, const std::string& text, const CardTags& tags, bool french);
std::set<std::string> contentWords(const std::string& text, bool french);
double jaccard(const std::set<std::string>& a, const std::set<std::string>& b);
std::vector<std::string> lintDecks(const nlohmann::json& decks, const std::string& file, bool french);
std::vector<std::string> lintRepeats(const nlohmann::json& decks, const std::string& file, bool french);

// Files.
void lintContentFiles(const std::filesystem::path& dir, Report& r);
void checkContentFiles(const std::filesystem::path& dir, Report& r);
void checkTranslation(const std::filesystem::path& dir, const std::vector<std::string>& sceneKeys, Report& r);
// Loads scene.json through the game's own loader; returns the translation
// keys it names (translatedLabel's key, a Button's label) and the pictures.
void checkScene(const std::filesystem::path& dir, std::vector<std::string>& keys, Report& r);
void checkNotices(const std::filesystem::path& dir, Report& r);

std::vector<std::string> checkData(const std::filesystem::path& dir);

}  // namespace check
