// clinko check: the content files (decks of cards in English and French),
// their shape, their parallel placeholders and the rules for each text.
#include <map>
#include <set>

#include "Scripts/CardTags.h"
#include "tools/check.h"

namespace check {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The field names looked up in each deck. checkContent and checkParallel both go through this
// table, so a list added here is checked for shape and for parity between the languages.
const char* kLists[] = {"Spin_the_Bottle", "Never_Have_I_Ever", "Rule", "Action"};

// A game shows 60 counted cards, any of which may come from one list, and at
// most two bottles: every list must hold more than a game can take.
int needed(const std::string& list) { return list == "Spin_the_Bottle" ? 3 : list == "Rule" ? 122 : 61; }

// Lists which placeholders occur, once each and in fixed order, whatever their order in the text.
// "xx2 dares xx1, then xx2 drinks" gives "xx1xx2", so a translation may reorder or repeat names
// and still compare equal.
std::string placeholders(const std::string& t) {
  std::string p;
  for (const char* x : {"xx1", "xx2", "xx3"})
    if (t.find(x) != std::string::npos) p += x;
  return p;
}

// Per list and index of one deck: the placeholders, and the tags as a group.
struct Shape {
  // Both vectors run parallel to the list in the file: entry i describes text i. A list that was
  // missing or malformed has no entry in either map.
  std::map<std::string, std::vector<std::string>> placeholders, tags;
};

// Where a text first appeared in the file, kept so that a later repeat can point back to it.
struct Seen {
  std::size_t deck;
  std::string list;
  std::size_t index;
};

// The rules that look at one text on its own.
void checkText(const std::string& where, const std::string& list, const std::string& t, bool french, Report& r) {
  // Typography and apostrophe rules apply to French alone; the sip rule below takes the language
  // as an argument.
  if (french) {
    for (auto& p : frenchTypography(t)) r.add(where + ": " + p);
    if (auto p = straightApostrophe(t); !p.empty()) r.add(where + ": " + p);
  }
  if (auto p = sipWithoutAlternative(t, french); !p.empty()) r.add(where + ": " + p);
  if (list == "Rule")
    if (auto p = labelPrefix(t); !p.empty()) r.add(where + ": " + p);
}

// Returns one Shape per deck, in file order. An empty result means that there is nothing to
// compare: the file could not be read, is not a list, or holds no deck.
std::vector<Shape> checkContent(const fs::path& p, bool french, Report& r) {
  std::vector<Shape> shapes;
  json doc;
  std::string file = p.filename().string();
  if (!readJson(p, file, doc, r)) return shapes;
  if (!doc.is_array()) {
    r.add(file + ": the top level must be a list of decks");
    return shapes;
  }
  if (doc.size() < 4) r.add(file + ": " + std::to_string(doc.size()) + " decks, at least 4 needed");
  std::map<std::string, Seen> across;  // normalised text -> where it first appears
  for (std::size_t c = 0; c < doc.size(); c++) {
    std::string where = file + ": category " + std::to_string(c + 1);
    Shape shape;
    if (!doc[c].is_object()) {
      r.add(where + ": not an object");
      // The empty shape holds the deck's place, so that later decks keep the same number in both
      // languages.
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
      // Rules come in pairs: an even index holds the rule, the odd index after it the end text. An
      // odd length leaves a rule without its end.
      if (std::string(name) == "Rule" && it->size() % 2) r.add(lw + ": odd length " + std::to_string(it->size()));
      // Rule needs 122 entries because 61 rules take two entries each. The other minimums are one
      // more than a game can use: 60 + 1 and 2 + 1.
      if (int(it->size()) < needed(name))
        r.add(lw + ": " + std::to_string(it->size()) + " entries, a whole game needs at least " +
              std::to_string(needed(name)));
      // `seen` catches exact repeats inside this list, while `across` catches repeats between
      // decks after normalising.
      std::set<std::string> seen;
      std::vector<std::string> ph, tg;
      for (std::size_t i = 0; i < it->size(); i++) {
        std::string iw = lw + ", index " + std::to_string(i);
        if (!(*it)[i].is_string()) {
          r.add(iw + ": not a string");
          // Empty placeholders keep index i aligned with the file, which checkParallel depends on.
          ph.push_back("");
          tg.push_back("");
          continue;
        }
        // Every rule below reads the text as the table sees it.
        TaggedText tagged = splitTags((*it)[i].get<std::string>());
        std::string t = tagged.text;
        if (!tagged.error.empty()) r.add(iw + ": tag group: " + tagged.error);
        tg.push_back(tagGroup(tagged.tags));
        if (std::string(name) == "Rule" && i % 2 == 1 && !tg.back().empty())
          r.add(iw + ": tags on an end text (the rule's own text carries them)");
        if (t.empty()) r.add(iw + ": empty text");
        if (!seen.insert(t).second) r.add(iw + ": duplicate text");
        std::string norm = normalised(t);
        // A text that normalises to nothing, such as one made of punctuation, has no content to
        // compare.
        if (!norm.empty()) {
          // emplace leaves an existing entry alone, so a text found in decks 1, 2 and 3 is
          // reported twice, both times against deck 1.
          auto [first, fresh] = across.emplace(norm, Seen{c, name, i});
          if (!fresh && first->second.deck != c)
            r.add(iw + ": the same text as category " + std::to_string(first->second.deck + 1) + ", " +
                  first->second.list + ", index " + std::to_string(first->second.index));
        }
        checkText(iw, name, t, french, r);
        std::string p = placeholders(t);
        bool x1 = p.find("xx1") != std::string::npos, x2 = p.find("xx2") != std::string::npos,
             x3 = p.find("xx3") != std::string::npos;
        // Placeholders must be used from xx1 upwards without gaps: "xx1xx3" is reported because
        // xx2 is absent, and so is "xx2" alone.
        if ((x2 && !x1) || (x3 && !(x1 && x2))) r.add(iw + ": placeholders out of order (" + p + ")");
        // An end text may name only the players its rule named. The rule's tags are split off
        // first, so that just its visible text counts.
        if (std::string(name) == "Rule" && i % 2 == 1 && (*it)[i - 1].is_string()) {
          std::string rule = placeholders(splitTags((*it)[i - 1].get<std::string>()).text);
          for (const char* x : {"xx1", "xx2", "xx3"})
            if (p.find(x) != std::string::npos && rule.find(x) == std::string::npos)
              r.add(iw + ": the end text uses " + x + ", its rule does not");
        }
        ph.push_back(p);
      }
      // Both maps are filled together, which lets checkParallel use at() on the tags once it has
      // found the placeholders.
      shape.placeholders[name] = ph;
      shape.tags[name] = tg;
    }
    shapes.push_back(shape);
  }
  return shapes;
}

void checkParallel(const std::vector<Shape>& en, const std::vector<Shape>& fr, Report& r) {
  // Compares the decks both languages have; a difference in their number is reported once at the
  // end.
  for (std::size_t c = 0; c < std::min(en.size(), fr.size()); c++)
    for (const char* name : kLists) {
      auto a = en[c].placeholders.find(name), b = fr[c].placeholders.find(name);
      if (a == en[c].placeholders.end() || b == fr[c].placeholders.end()) continue;
      std::string where = "Json_ENG/Json_FR: category " + std::to_string(c + 1) + ", " + name;
      // With different lengths the indexes no longer pair up, and comparing on would report a
      // mismatch for many entries after the gap. One line with both counts takes their place.
      if (a->second.size() != b->second.size()) {
        r.add(where + ": " + std::to_string(a->second.size()) + " entries in English, " +
              std::to_string(b->second.size()) + " in French");
        continue;
      }
      const auto& ta = en[c].tags.at(name);
      const auto& tb = fr[c].tags.at(name);
      for (std::size_t i = 0; i < a->second.size(); i++) {
        if (a->second[i] != b->second[i])
          r.add(where + ", index " + std::to_string(i) + ": placeholders differ (" + a->second[i] + " / " +
                b->second[i] + ")");
        if (ta[i] != tb[i])
          r.add(where + ", index " + std::to_string(i) + ": tags differ (" + (ta[i].empty() ? "none" : ta[i]) +
                " in English, " + (tb[i].empty() ? "none" : tb[i]) + " in French)");
      }
    }
  if (en.size() != fr.size()) r.add("Json_ENG/Json_FR: different numbers of decks");
}

}  // namespace

void checkContentFiles(const fs::path& dir, Report& r) {
  auto en = checkContent(dir / "Json_ENG.json", false, r);
  auto fr = checkContent(dir / "Json_FR.json", true, r);
  // With one file unusable the comparison would add only a deck count mismatch to a problem
  // already reported.
  if (!en.empty() && !fr.empty()) checkParallel(en, fr, r);
}

}  // namespace check
