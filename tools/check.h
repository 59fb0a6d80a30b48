// Internals of clinko check, shared by its files and its tests: the problem
// report, the careful JSON reader and the rules for single texts.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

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

// Files.
void checkContentFiles(const std::filesystem::path& dir, Report& r);
void checkTranslation(const std::filesystem::path& dir, const std::vector<std::string>& sceneKeys, Report& r);
// Loads scene.json through the game's own loader; returns the translation
// keys it names (translatedLabel's key, a Button's label) and the pictures.
void checkScene(const std::filesystem::path& dir, std::vector<std::string>& keys, Report& r);
void checkNotices(const std::filesystem::path& dir, Report& r);

std::vector<std::string> checkData(const std::filesystem::path& dir);

}  // namespace check
