// clinko check [DATA_DIR]: validates the shipped data. Prints one line per
// problem, naming file, category, list and index, and exits 1 if any.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/native/native_backend.h"
#include "tools/commands.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Keys the program looks up.
const char* kKeys[] = {"card_bottle_name",
                       "card_never_have_i_ever_name",
                       "card_never_have_i_ever_rule",
                       "card_rule",
                       "card_action",
                       "added_rules",
                       "next_0",
                       "next_1",
                       "next_2",
                       "next_3",
                       "next_4",
                       "next_5",
                       "next_6",
                       "next_7",
                       "card_make_a_rule_example",
                       "close_translation",
                       "home-player",
                       "home-add_player",
                       "home-button",
                       "home-button2",
                       "card_make_a_rule",
                       "end_game",
                       "end_game_unlock",
                       "end_game_button",
                       "rate-me_title",
                       "rate-me_desc",
                       "rate-me_button",
                       "rate-me_never",
                       "best",
                       "disclaimer",
                       "category1",
                       "category2",
                       "category3",
                       "category4",
                       "category1_description",
                       "category2_description",
                       "category3_description",
                       "category4_description",
                       "load_error"};
const char* kLists[] = {"Spin_the_Bottle", "Never_Have_I_Ever", "Rule", "Action"};

// A game shows 60 counted cards, any of which may come from one list, and at
// most two bottles: every list must hold more than a game can take.
int needed(const std::string& list) { return list == "Spin_the_Bottle" ? 3 : list == "Rule" ? 122 : 61; }

struct Report {
  std::vector<std::string> problems;
  void add(const std::string& s) { problems.push_back(s); }
};

bool readJson(const fs::path& p, json& out, Report& r) {
  std::ifstream in(p, std::ios::binary);
  if (!in) {
    r.add(p.filename().string() + ": missing");
    return false;
  }
  std::stringstream s;
  s << in.rdbuf();
  out = json::parse(s.str(), nullptr, false);
  if (out.is_discarded()) {
    r.add(p.filename().string() + ": not valid JSON");
    return false;
  }
  return true;
}

std::string placeholders(const std::string& t) {
  std::string p;
  for (const char* x : {"xx1", "xx2", "xx3"})
    if (t.find(x) != std::string::npos) p += x;
  return p;
}

// Checks one content file; returns its placeholders per category/list/index.
using Shape = std::map<std::string, std::vector<std::string>>;
std::vector<Shape> checkContent(const fs::path& p, Report& r) {
  std::vector<Shape> shapes;
  json doc;
  if (!readJson(p, doc, r)) return shapes;
  std::string file = p.filename().string();
  if (!doc.is_array()) {
    r.add(file + ": the top level must be a list of decks");
    return shapes;
  }
  if (doc.size() < 4) r.add(file + ": " + std::to_string(doc.size()) + " decks, at least 4 needed");
  for (std::size_t c = 0; c < doc.size(); c++) {
    std::string where = file + ": category " + std::to_string(c + 1);
    Shape shape;
    if (!doc[c].is_object()) {
      r.add(where + ": not an object");
      shapes.push_back(shape);
      continue;
    }
    for (const char* name : kLists) {
      std::string lw = where + ", " + name;
      auto it = doc[c].find(name);
      if (it == doc[c].end()) {
        r.add(lw + ": missing");
        continue;
      }
      if (!it->is_array() || it->empty()) {
        r.add(lw + ": must be a non-empty list of strings");
        continue;
      }
      if (std::string(name) == "Rule" && it->size() % 2) r.add(lw + ": odd length " + std::to_string(it->size()));
      if (int(it->size()) < needed(name))
        r.add(lw + ": " + std::to_string(it->size()) + " entries, a whole game needs at least " +
              std::to_string(needed(name)));
      std::set<std::string> seen;
      std::vector<std::string> ph;
      for (std::size_t i = 0; i < it->size(); i++) {
        std::string iw = lw + ", index " + std::to_string(i);
        if (!(*it)[i].is_string()) {
          r.add(iw + ": not a string");
          ph.push_back("");
          continue;
        }
        std::string t = (*it)[i].get<std::string>();
        if (t.empty()) r.add(iw + ": empty text");
        if (!seen.insert(t).second) r.add(iw + ": duplicate text");
        std::string p = placeholders(t);
        bool x1 = p.find("xx1") != std::string::npos, x2 = p.find("xx2") != std::string::npos,
             x3 = p.find("xx3") != std::string::npos;
        if ((x2 && !x1) || (x3 && !(x1 && x2))) r.add(iw + ": placeholders out of order (" + p + ")");
        if (std::string(name) == "Rule" && i % 2 == 1 && (*it)[i - 1].is_string()) {
          std::string rule = placeholders((*it)[i - 1].get<std::string>());
          for (const char* x : {"xx1", "xx2", "xx3"})
            if (p.find(x) != std::string::npos && rule.find(x) == std::string::npos)
              r.add(iw + ": the end text uses " + x + ", its rule does not");
        }
        ph.push_back(p);
      }
      shape[name] = ph;
    }
    shapes.push_back(shape);
  }
  return shapes;
}

void checkParallel(const std::vector<Shape>& en, const std::vector<Shape>& fr, Report& r) {
  for (std::size_t c = 0; c < std::min(en.size(), fr.size()); c++)
    for (const char* name : kLists) {
      auto a = en[c].find(name), b = fr[c].find(name);
      if (a == en[c].end() || b == fr[c].end()) continue;
      std::string where = "Json_ENG/Json_FR: category " + std::to_string(c + 1) + ", " + name;
      if (a->second.size() != b->second.size()) {
        r.add(where + ": " + std::to_string(a->second.size()) + " entries in English, " +
              std::to_string(b->second.size()) + " in French");
        continue;
      }
      for (std::size_t i = 0; i < a->second.size(); i++)
        if (a->second[i] != b->second[i])
          r.add(where + ", index " + std::to_string(i) + ": placeholders differ (" + a->second[i] + " / " +
                b->second[i] + ")");
    }
  if (en.size() != fr.size()) r.add("Json_ENG/Json_FR: different numbers of decks");
}

void checkTranslation(const fs::path& p, Report& r) {
  json doc;
  if (!readJson(p, doc, r)) return;
  if (!doc.is_object()) {
    r.add("translation.json: the top level must be an object");
    return;
  }
  for (const char* lang : {"en", "fr"}) {
    auto it = doc.find(lang);
    if (it == doc.end() || !it->is_object()) {
      r.add(std::string("translation.json: language \"") + lang + "\" missing");
      continue;
    }
    for (const char* key : kKeys) {
      auto k = it->find(key);
      if (k == it->end()) r.add(std::string("translation.json: ") + lang + ", key \"" + key + "\": missing");
      else if (!k->is_string()) r.add(std::string("translation.json: ") + lang + ", key \"" + key + "\": not a string");
    }
    const char* other = std::string(lang) == "en" ? "fr" : "en";
    auto o = doc.find(other);
    if (o != doc.end() && o->is_object())
      for (auto& [key, v] : it->items())
        if (!o->contains(key))
          r.add(std::string("translation.json: key \"") + key + "\" is in " + lang + " but not in " + other);
  }
}

}  // namespace

int cmdCheck(int argc, char** argv) {
  fs::path dir = argc > 1 ? fs::path(argv[1]) : eng::findDataRoot(nullptr);
  Report r;
  auto en = checkContent(dir / "Json_ENG.json", r);
  auto fr = checkContent(dir / "Json_FR.json", r);
  checkParallel(en, fr, r);
  checkTranslation(dir / "translation.json", r);
  for (const char* t : {"txt_noticeEn", "txt_noticeFr", "txt_textEn", "txt_textFr"})
    if (!fs::exists(dir / (std::string(t) + ".txt"))) r.add(std::string(t) + ".txt: missing");
  for (auto& p : r.problems) std::printf("%s\n", p.c_str());
  if (r.problems.empty()) {
    std::printf("data in %s: all checks passed\n", dir.string().c_str());
    return 0;
  }
  std::fprintf(stderr, "%zu problem(s) in %s\n", r.problems.size(), dir.string().c_str());
  return 1;
}
