// clinko check [DATA_DIR]: validates the shipped data. Prints one line per
// problem, naming file, category, list and index, and exits 1 if any.
// The content rules are in check_content.cpp, single texts in check_text.cpp.
#include "tools/check.h"

#include <cstdio>
#include <set>

#include "Scripts/TranslationKeys.h"
#include "Scripts/register.h"
#include "platform/native/harness.h"
#include "tools/commands.h"

namespace check {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Checks the shape of each sequence. The lead byte gives the number of continuation bytes, and a
// continuation byte standing where a lead is due gives -1 and fails.
bool validUtf8(const std::string& s) {
  for (std::size_t i = 0; i < s.size();) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    // For example 0xC3 shifted right by 5 is 6, so one byte must follow; 0xE2 shifted by 4 is 14,
    // so two must follow.
    int n = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    // A sequence cut off by the end of the string fails here, before the loop below indexes past
    // it. With n == 0 the added 1 keeps a plain character in the last position valid.
    if (n < 0 || i + std::size_t(n) >= s.size() + (n == 0 ? 1 : 0)) return false;
    for (int k = 1; k <= n; k++)
      if ((static_cast<unsigned char>(s[i + std::size_t(k)]) & 0xC0) != 0x80) return false;
    i += std::size_t(n) + 1;
  }
  return true;
}

// Text may hold newlines, carriage returns and tabs. Another control character, DEL or a broken
// UTF-8 sequence makes it binary.
bool looksBinary(const std::string& s) {
  for (unsigned char c : s)
    if ((c < 0x20 && c != '\n' && c != '\r' && c != '\t') || c == 0x7f) return true;
  return !validUtf8(s);
}

// Keys and pictures named in the scene's components.
void collect(const json& j, std::vector<std::string>& keys, std::set<std::string>& sprites) {
  // Walks the whole document recursively, so components are found at whatever depth they sit. Keys
  // are appended as met and may repeat, which checkTranslation sorts out; the sprite set drops
  // repeats, so each picture is checked once.
  if (j.is_array()) {
    for (auto& x : j) collect(x, keys, sprites);
    return;
  }
  if (!j.is_object()) return;
  auto type = j.find("type");
  if (type != j.end() && type->is_string()) {
    // The two component types keep their translation key under different field names. Other types
    // give a null field and add no key.
    const char* field = *type == "translatedLabel" ? "key" : *type == "Button" ? "label" : nullptr;
    if (field)
      if (auto k = j.find(field); k != j.end() && k->is_string() && !k->get<std::string>().empty())
        keys.push_back(k->get<std::string>());
  }
  if (auto s = j.find("sprite"); s != j.end() && s->is_string() && !s->get<std::string>().empty())
    sprites.insert(s->get<std::string>());
  // Plain values are skipped because they were handled above where they matter; just objects and
  // arrays can hold further components.
  for (auto& [k, v] : j.items())
    if (v.is_structured()) collect(v, keys, sprites);
}

}  // namespace

// Appends to `keys` for checkTranslation. When the scene can't be read or parsed nothing is
// appended, and the translation check then asks for the code's keys alone.
void checkScene(const fs::path& dir, std::vector<std::string>& keys, Report& r) {
  eng::FileText f = eng::readDataFile(dir / "scene.json");
  if (!f.ok()) {
    r.add("scene.json: " + f.error);
    return;
  }
  json doc;
  if (!parseJson(f.text, "scene.json", doc, r)) return;
  std::set<std::string> sprites;
  collect(doc, keys, sprites);

  std::error_code ec;
  // A missing folder is one problem with a count, rather than one line for each picture the scene
  // names.
  if (!fs::is_directory(dir / "pictures", ec)) {
    r.add("pictures: missing (the scene names " + std::to_string(sprites.size()) + " pictures)");
  } else {
    for (auto& s : sprites) {
      std::string shown = "pictures/" + printable(s) + ".svg";
      eng::FileText pic = eng::readDataFile(dir / "pictures" / (s + ".svg"));
      if (!pic.ok()) r.add(shown + ": " + pic.error + " (the scene draws it)");
      else if (pic.text.find("<svg") == std::string::npos || looksBinary(pic.text))
        r.add(shown + ": not an SVG picture");
    }
  }

  // The game's own loader: unknown types, fields and values fail here.
  registerGameTypes();
  eng::HarnessOptions o;
  o.dataRoot = dir;
  eng::Harness h(o);
  // Loads the same text that was parsed above, so both checks judge one reading of the file. This
  // step runs even when pictures are missing.
  std::string err = h.load(f.text);
  if (!err.empty()) r.add("scene.json: does not load: " + err);
}

// For each language, first looks up the keys that are needed, then goes through the keys that are
// there, then compares them with the other language.
void checkTranslation(const fs::path& dir, const std::vector<std::string>& sceneKeys, Report& r) {
  json doc;
  if (!readJson(dir / "translation.json", "translation.json", doc, r)) return;
  if (!doc.is_object()) {
    r.add("translation.json: the top level must be an object");
    return;
  }
  std::vector<std::pair<std::string, std::string>> needed;  // key, who asks for it
  for (const char* k : clinko::kCodeTranslationKeys) needed.push_back({k, "the game code"});
  for (auto& k : sceneKeys) needed.push_back({k, "scene.json"});
  for (const char* lang : {"en", "fr"}) {
    auto it = doc.find(lang);
    if (it == doc.end() || !it->is_object()) {
      r.add(std::string("translation.json: language \"") + lang + "\" missing");
      continue;
    }
    // A key asked for by both the code and the scene is checked once, under the first asker in
    // `needed`, which is the game code. The set is read again below.
    std::set<std::string> done;
    for (auto& [key, who] : needed) {
      if (!done.insert(key).second) continue;
      auto k = it->find(key);
      std::string at = std::string("translation.json: ") + lang + ", key \"" + key + "\"";
      if (k == it->end()) r.add(at + ": missing (" + who + " uses it)");
      else if (!k->is_string()) r.add(at + ": not a string");
    }
    for (auto& [key, v] : it->items()) {
      std::string at = std::string("translation.json: ") + lang + ", key \"" + key + "\"";
      if (!v.is_string()) {
        // A needed key with a wrong type was already reported by the loop above, so only keys
        // outside `done` are reported here.
        if (!done.count(key)) r.add(at + ": not a string");
        continue;
      }
      if (std::string(lang) == "fr") {
        for (auto& p : frenchTypography(v.get<std::string>())) r.add(at + ": " + p);
        if (auto p = straightApostrophe(v.get<std::string>()); !p.empty()) r.add(at + ": " + p);
      }
    }
    const char* other = std::string(lang) == "en" ? "fr" : "en";
    // Each pass covers one direction: the "en" pass finds keys absent from French, the "fr" pass
    // keys absent from English. If the other language is missing altogether, its own pass says so
    // and this comparison is skipped.
    auto o = doc.find(other);
    if (o != doc.end() && o->is_object())
      for (auto& [key, v] : it->items())
        if (!o->contains(key))
          r.add(std::string("translation.json: key \"") + key + "\" is in " + lang + " but not in " + other);
  }
}

void checkNotices(const fs::path& dir, Report& r) {
  for (const char* t : {"txt_noticeEn", "txt_noticeFr", "txt_textEn", "txt_textFr"}) {
    std::string name = std::string(t) + ".txt";
    eng::FileText f = eng::readDataFile(dir / name);
    // The tests form a chain, so a file gets its first failure only and the typography rules run
    // on readable, non-empty text.
    if (!f.ok()) r.add(name + ": " + f.error);
    else if (f.text.empty()) r.add(name + ": empty");
    else if (looksBinary(f.text)) r.add(name + ": binary content, not text");
    else if (name.find("Fr.") != std::string::npos) {
      for (auto& p : frenchTypography(f.text)) r.add(name + ": " + p);
      if (auto p = straightApostrophe(f.text); !p.empty()) r.add(name + ": " + p);
    }
  }
}

std::vector<std::string> checkData(const fs::path& dir) {
  // One report collects the problems of all steps, so a failure in one file does not hide those in
  // the others. Only a missing data folder ends the run early.
  Report r;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    r.add(dir.string() + ": " + (fs::exists(dir, ec) ? "not a folder" : "no such data folder"));
    return r.problems;
  }
  checkContentFiles(dir, r);
  lintContentFiles(dir, r);
  std::vector<std::string> sceneKeys;
  // Must run before checkTranslation, because it fills `sceneKeys`.
  checkScene(dir, sceneKeys, r);
  checkTranslation(dir, sceneKeys, r);
  checkNotices(dir, r);
  return r.problems;
}

}  // namespace check

int cmdCheck(int argc, char** argv) {
  // The folder is the first argument after the command's own name; without it the data root is
  // searched for.
  std::filesystem::path dir = argc > 1 ? std::filesystem::path(argv[1]) : eng::findDataRoot(nullptr);
  std::string shownDir = check::printable(dir.string());
  std::error_code ec;
  // checkData makes the same test, but here the message goes to stderr as a usage error and not to
  // stdout as a problem in the data.
  if (!std::filesystem::is_directory(dir, ec)) {
    std::fprintf(stderr, "clinko check: %s: %s\n", shownDir.c_str(),
                 std::filesystem::exists(dir, ec) ? "not a folder" : "no such data folder");
    return 1;
  }
  auto problems = check::checkData(dir);
  // Problems can quote keys and names straight from the files, so they are escaped at the point of
  // printing.
  for (auto& p : problems) std::printf("%s\n", check::printable(p).c_str());
  if (problems.empty()) {
    std::printf("data in %s: all checks passed\n", shownDir.c_str());
    return 0;
  }
  // Stdout may be buffered when redirected; flushing it first keeps the problem lines ahead of the
  // summary on stderr.
  std::fflush(stdout);
  std::fprintf(stderr, "%zu problem(s) in %s\n", problems.size(), shownDir.c_str());
  return 1;
}
