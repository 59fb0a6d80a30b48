// clinko check: what the cards ask of the players. A confession offers a free
// pass, contact asks first, a timed task carries its timer, a card asks for
// three sips at most and a sip is never its last way out; and cards that say
// the same thing twice (near-duplicates, a template used too often in a deck).
#include <algorithm>
#include <map>
#include <set>

#include "Scripts/CardTags.h"
#include "Scripts/Sips.h"
#include "tools/check.h"

namespace check {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using Words = std::vector<std::string>;
using WordSet = std::set<std::string>;

bool in(const std::string& w, const WordSet& set) { return set.count(w) > 0; }

// Both singular and plural count, and only in the text's own language: an English "sip" in a
// French card is an ordinary word here.
bool isSip(const std::string& w, bool french) {
  return french ? (w == "gorgée" || w == "gorgées") : (w == "sip" || w == "sips");
}

// Turns a word into its number, or 0 when it is not one it knows; callers treat 0 as "no number".
// Articles count as one, so "a sip" is 1 and "une minute" is 60 seconds.
int numberWord(const std::string& w, bool french) {
  if (!w.empty() && std::all_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return w.size() <= 4 ? std::stoi(w) : 9999;
  static const std::map<std::string, int> en = {{"a", 1},    {"one", 1},  {"two", 2},     {"three", 3},  {"four", 4},
                                                {"five", 5}, {"ten", 10}, {"twenty", 20}, {"thirty", 30}};
  static const std::map<std::string, int> fr = {{"une", 1},  {"un", 1},   {"deux", 2},   {"trois", 3},  {"quatre", 4},
                                                {"cinq", 5}, {"dix", 10}, {"vingt", 20}, {"trente", 30}};
  const auto& m = french ? fr : en;
  auto it = m.find(w);
  return it == m.end() ? 0 : it->second;
}

// The text cut at sentence marks, each piece as words.
std::vector<Words> sentences(const std::string& text) {
  std::vector<Words> out;
  std::string cur;
  for (char c : text) {
    // Colons and semicolons cut too, so a choice offered after one does not belong to the sip
    // before it. The marks are ASCII and can't match a byte inside an accented letter.
    if (c == '.' || c == '!' || c == '?' || c == ';' || c == ':') {
      out.push_back(cardWords(cur));
      cur.clear();
    } else {
      cur += c;
    }
  }
  // The rest after the last mark is kept as well, so a text without any mark still gives one
  // sentence.
  out.push_back(cardWords(cur));
  return out;
}

// The most sips one mention asks for ("2 sips", « deux gorgées »); 1 for a
// bare "sip".
int mostSips(const Words& w, bool french) {
  // Words that may stand between the number and the sip.
  static const WordSet filler = {"more", "extra", "small", "big", "petite", "petites", "grande", "grandes", "bonnes"};
  int most = 0;
  for (std::size_t i = 0; i < w.size(); i++) {
    if (!isSip(w[i], french)) continue;
    std::size_t j = i;
    // Steps over one filler word. In "2 more sips" the sip is word 2, j moves to 1, and the word
    // before it is "2", so the mention counts 2.
    if (j > 0 && in(w[j - 1], filler)) j--;
    int n = j > 0 ? numberWord(w[j - 1], french) : 0;
    // A sip without a number counts as 1. Mentions are compared, not added: "2 sips" and later "3
    // sips" in one card give 3.
    most = std::max(most, n > 0 ? n : 1);
  }
  return most;
}

// Whether drinking is the only way out: no forfeit, squats or pass anywhere,
// and nothing offered after the last sip of its sentence.
bool sipIsLastResort(const std::string& text, bool french) {
  // A word from these lists settles the matter wherever it stands in the text.
  static const WordSet outEn = {"forfeit", "forfeits", "squat", "squats", "pass", "passes"};
  static const WordSet outFr = {"gage", "gages", "squat", "squats", "passe", "passent", "passez", "passer"};
  bool sip = false;      // the text asks for a sip
  bool offered = false;  // something follows the last sip in its own sentence
  for (auto& s : sentences(text)) {
    // Reset for each sentence, so an "or" that opens the next sentence does not count as an offer
    // tied to this sip.
    bool here = false;
    for (auto& w : s) {
      if (in(w, french ? outFr : outEn)) return false;
      if (isSip(w, french)) {
        sip = here = true;
        // A later sip cancels an earlier offer, since the card then ends on drinking again. "Take
        // a sip or sing" passes; "Sing or take a sip" does not, because its "or" comes before the
        // sip.
        offered = false;
      } else if (here && w == (french ? "ou" : "or")) {
        offered = true;
      }
    }
  }
  return sip && !offered;
}

// Stricter than sipIsLastResort: the pass must come right after "or", so a "pass" elsewhere in the
// card does not count. Every "or" is tried, so "take a sip or pass" is found after an earlier
// choice.
bool freePass(const Words& w, bool french) {
  static const WordSet passEn = {"pass", "passes"};
  static const WordSet passFr = {"passe", "passent", "passez", "passer"};
  // Writing the bound as i + 1 < size() keeps w[i + 1] in range and avoids unsigned wraparound on
  // an empty card.
  for (std::size_t i = 0; i + 1 < w.size(); i++) {
    if (w[i] != (french ? "ou" : "or")) continue;
    std::size_t j = i + 1;
    // Accepts "ou on passe" as well as "ou passe". The size test keeps j on a real word when "on"
    // ends the text.
    if (french && w[j] == "on" && j + 1 < w.size()) j++;
    if (in(w[j], french ? passFr : passEn)) return true;
  }
  return false;
}

// Looks for a word of asking or consent anywhere in the card, without regard to its place. A new
// phrasing in the decks must be added to these sets, or contact cards using it will be reported.
bool asksFirst(const Words& w, bool french) {
  static const WordSet en = {"ask",    "asks",   "agree",   "agrees", "prefer", "prefers", "offer",
                             "offers", "invite", "invites", "want",   "wants",  "willing"};
  static const WordSet fr = {"demande", "demandes",  "demander",  "accord",   "refuser",  "accepte", "acceptent",
                             "propose", "proposes",  "proposent", "proposer", "proposez", "invite",  "invites",
                             "préfère", "préfèrent", "envie",     "veut",     "veulent"};
  for (std::size_t i = 0; i < w.size(); i++) {
    if (in(w[i], french ? fr : en)) return true;
    // Two English phrases need a pair of words, because "say" or "rather" alone tells nothing
    // about consent.
    if (!french && i + 1 < w.size() && ((w[i] == "say" && w[i + 1] == "no") || (w[i] == "rather" && w[i + 1] == "not")))
      return true;
  }
  return false;
}

// The first duration the text asks for, in seconds ("20 seconds", "a
// 30-second…", « une minute », « les 20 premières secondes »); 0 for none.
// "the last 5 minutes" looks back and asks for nothing.
int duration(const Words& w, bool french) {
  // Seconds in one unit, or 0 for a word that is no unit. The French and English spellings are
  // accepted in both languages.
  auto unit = [&](const std::string& u) {
    if (u == "second" || u == "seconds" || u == "seconde" || u == "secondes") return 1;
    if (u == "minute" || u == "minutes") return 60;
    return 0;
  };
  for (std::size_t i = 0; i + 1 < w.size(); i++) {
    int n = numberWord(w[i], french);
    // Only English needs this test. In "les 5 dernières minutes" the word stands between number
    // and unit, so the unit lookup below already fails.
    if (n == 0 || (!french && i > 0 && (w[i - 1] == "last" || w[i - 1] == "past"))) continue;
    std::size_t j = i + 1;
    if (french && w[j] == "premières" && j + 1 < w.size()) j++;
    // A number without a unit after it is passed over and the search goes on. In "a 30 second" the
    // "a" counts as 1 but is followed by "30", so the next step finds 30 * 1. "2 minutes" gives
    // 120.
    if (int u = unit(w[j])) return n * u;
  }
  return 0;
}

}  // namespace

// Judges one card from its words and tags, adding a message for each rule it breaks. `list` only
// decides whether the timer rules apply, and lintDecks passes an empty one for end texts to leave
// them out.
std::vector<std::string> lintCard(const std::string& list, const std::string& text, const CardTags& tags, bool french) {
  std::vector<std::string> out;
  Words w = cardWords(text);
  if (tags.confession && !freePass(w, french))
    out.push_back(french ? "a confession without a free « ou passe ton tour »"
                         : "a confession without a free \"or pass\"");
  if (tags.contact && !asksFirst(w, french))
    out.push_back("a contact card that does not ask first (\"if they agree, or pick someone who does\")");
  if (list == "Action" || list == "Spin_the_Bottle") {
    int d = duration(w, french);
    // Durations below kTimerMin may go without a timer. The message carries the exact tag to add,
    // such as {timer=30} for a card asking for 30 seconds.
    if (d >= kTimerMin && tags.timer == 0)
      out.push_back("asks for " + std::to_string(d) +
                    " seconds without a timer: end it with {timer=" + std::to_string(d) + "}");
    if (d == 0 && tags.timer > 0) out.push_back("a timer on a card that asks for no duration");
  }
  if (int n = mostSips(w, french); n > 3) out.push_back("asks for " + std::to_string(n) + " sips, 3 at most");
  if (sipIsLastResort(text, french)) out.push_back("a sip is its last way out: offer a forfeit, squats or a pass too");
  return out;
}

// The words that carry a card's idea: without the frame every card of a kind
// shares, the sip-or-forfeit clause, the ban's reminder and short words.
WordSet contentWords(const std::string& text, bool french) {
  // These words are left out before cards are compared. Adding or removing one changes the share
  // computed by jaccard, and so which pairs reach kNearDuplicate.
  static const WordSet stopEn = {
      "the",      "and",    "for",      "with",    "from",    "that",   "this",    "your",     "you",    "their",
      "they",     "them",   "his",      "her",     "our",     "who",    "whoever", "what",     "which",  "when",
      "whenever", "while",  "then",     "than",    "but",     "not",    "all",     "any",      "each",   "every",
      "everyone", "anyone", "someone",  "one",     "two",     "three",  "four",    "five",     "ten",    "more",
      "most",     "less",   "first",    "last",    "next",    "other",  "others",  "same",     "own",    "just",
      "only",     "also",   "too",      "very",    "can",     "may",    "must",    "will",     "would",  "could",
      "should",   "does",   "did",      "has",     "have",    "had",    "take",    "takes",    "took",   "give",
      "gives",    "out",    "hand",     "hands",   "sip",     "sips",   "forfeit", "forfeits", "squats", "squat",
      "pass",     "passes", "table",    "player",  "players", "person", "people",  "card",     "cards",  "xx1",
      "xx2",      "xx3",    "until",    "instead", "ever",    "never",  "was",     "were",     "been",   "being",
      "into",     "about",  "over",     "after",   "before",  "bottle", "reading", "aloud",    "doesn",  "count",
      "says",     "say",    "forgets",  "forget",  "slip",    "loser",  "round",   "picked",   "chosen", "points",
      "rather",   "hard",   "feelings", "pick",    "agrees",  "agree"};
  static const WordSet stopFr = {
      "les",     "une",     "des",     "aux",       "dans",        "sur",     "pour",    "par",       "avec",
      "sans",    "cet",     "cette",   "ces",       "son",         "ses",     "leur",    "leurs",     "ton",
      "tes",     "votre",   "vos",     "notre",     "nos",         "qui",     "que",     "quoi",      "quand",
      "pas",     "plus",    "tout",    "toute",     "tous",        "toutes",  "chaque",  "personne",  "personnes",
      "chacun",  "chacune", "elle",    "ils",       "elles",       "vous",    "nous",    "est",       "sont",
      "être",    "ont",     "avoir",   "fait",      "font",        "faire",   "fais",    "faites",    "peut",
      "peuvent", "doit",    "doivent", "boit",      "boivent",     "bois",    "buvez",   "boire",     "gorgée",
      "gorgées", "gage",    "gages",   "squats",    "squat",       "passe",   "passent", "passez",    "passer",
      "tour",    "table",   "carte",   "cartes",    "xx1",         "xx2",     "xx3",     "jusqu",     "déjà",
      "jamais",  "lui",     "eux",     "même",      "aussi",       "très",    "bien",    "deux",      "trois",
      "quatre",  "cinq",    "dix",     "distribue", "distribuent", "prend",   "prends",  "bouteille", "lire",
      "voix",    "haute",   "compte",  "dit",       "dis",         "oublie",  "oubli",   "arrivé",    "désigne",
      "monde",   "dès",     "quelqu",  "dernière",  "première",    "premier", "sous",    "préfère",   "abstenir",
      "rancune", "choisis", "accord"};
  std::string body = text;
  // Bottle cards share their opening, which would make different cards look alike. "The bottle
  // chooses: sing a song" is compared as "sing a song". The limit of 80 bytes leaves alone a colon
  // that comes late in the text.
  if (body.rfind("The bottle", 0) == 0 || body.rfind("La bouteille", 0) == 0)
    if (auto colon = body.find(':'); colon != std::string::npos && colon < 80) body = body.substr(colon + 1);
  WordSet out;
  for (auto& w : cardWords(body)) {
    bool digits = std::all_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; });
    // The length is counted in bytes, so a two-letter word with an accent, such as "né", has 3 and
    // is kept. Numbers are dropped, so cards that differ only in an amount written in digits have
    // the same content.
    if (w.size() >= 3 && !digits && !in(w, french ? stopFr : stopEn)) out.insert(w);
  }
  return out;
}

// Shared words divided by all distinct words of both sets. Two cards of 4 words sharing 3 give 3 /
// (4 + 4 - 3) = 0.6, which is just enough to count as near-duplicates.
double jaccard(const WordSet& a, const WordSet& b) {
  // Keeps two empty sets from dividing zero by zero.
  if (a.empty() || b.empty()) return 0;
  std::size_t both = 0;
  for (auto& w : a) both += b.count(w);
  return double(both) / double(a.size() + b.size() - both);
}

namespace {

// A phrase that decks tend to overuse, matched word by word. The name is shown in the message and
// is also the key under which lintRepeats counts, so names must differ within a language.
struct Template {
  const char* name;
  Words pattern;  // "*" stands for any one word
  // Set for a heading word, which could turn up in the middle of another card without making it
  // the same kind.
  bool atStart;
};

const std::vector<Template>& templates(bool french) {
  // Built once on first use and returned by reference. Patterns must be written the way cardWords
  // cuts a text, which is why « quelqu’un » takes two entries below.
  static const std::vector<Template> en = {
      {"the word … is banned", {"the", "word", "*", "is", "banned"}, false},
      {"categories:", {"categories|category"}, true},
      {"whenever a card names you", {"whenever", "a", "card", "names", "you"}, false},
      {"… speaks like …", {"speaks|talks|speak|talk", "like"}, false},
      {"whenever someone says …", {"whenever", "someone", "says"}, false}};
  static const std::vector<Template> fr = {{"le mot … est interdit", {"le", "mot", "*", "est", "interdit"}, false},
                                           {"thème :", {"thème"}, true},
                                           {"une carte vous nomme", {"une", "carte", "vous", "nomme"}, false},
                                           {"… parle comme …", {"parle|parlez|parlent", "comme"}, false},
                                           {"dès que quelqu’un dit …", {"dès", "que", "quelqu", "un", "dit"}, false}};
  return french ? fr : en;
}

// A pattern word is a word, "*" for any, or alternatives ("speaks|talks").
bool wordMatches(const std::string& p, const std::string& w) {
  // Settles the wildcard and the plain word; what follows matters only for patterns with bars.
  if (p == "*" || p == w) return true;
  std::size_t from = 0;
  // Compares each piece that ends at a bar. For "speaks|talks" and "talks", "speaks" fails, `from`
  // moves to 7, and the tail is compared after the loop.
  for (std::size_t bar; (bar = p.find('|', from)) != std::string::npos; from = bar + 1)
    if (p.compare(from, bar - from, w) == 0) return true;
  // `from` is still 0 when the pattern has no bar, and such a pattern was already compared whole
  // above.
  return from > 0 && p.compare(from, std::string::npos, w) == 0;
}

bool matches(const Words& w, const Template& t) {
  // The last position where the pattern still fits: 7 words and a pattern of 5 allow starts 0 to
  // 2. The size test inside keeps the unsigned subtraction from wrapping on a short text.
  std::size_t last = t.atStart ? 0 : (w.size() >= t.pattern.size() ? w.size() - t.pattern.size() : 0);
  // Needed for atStart as well, where `last` is 0 whatever the length; without it w[at + k] could
  // run past the end.
  if (w.size() < t.pattern.size()) return false;
  for (std::size_t at = 0; at <= last; at++) {
    bool ok = true;
    for (std::size_t k = 0; k < t.pattern.size() && ok; k++) ok = wordMatches(t.pattern[k], w[at + k]);
    if (ok) return true;
  }
  return false;
}

// What lintRepeats keeps of a card for comparing pairs: its place and its content words, without
// the text.
struct Card {
  std::size_t deck;
  std::string list;
  std::size_t index;
  WordSet content;
};

// lintRepeats cuts the leading file name and ": " off this string by length, so a change to the
// start of the format must be made there too.
std::string where(const std::string& file, const Card& c) {
  return file + ": category " + std::to_string(c.deck + 1) + ", " + c.list + ", index " + std::to_string(c.index);
}

struct CardAt {
  std::size_t deck;
  std::string list;
  std::size_t index;
  bool endText;  // a rule's end text
  std::string text;
  CardTags tags;
};

// Every text of every deck, as the table sees it, with its tags.
template <typename F>
void forEachCard(const json& decks, F f) {
  static const char* lists[] = {"Spin_the_Bottle", "Never_Have_I_Ever", "Rule", "Action"};
  // Wrong shapes are skipped silently here and below, because checkContent reports them.
  if (!decks.is_array()) return;
  for (std::size_t d = 0; d < decks.size(); d++) {
    if (!decks[d].is_object()) continue;
    for (const char* list : lists) {
      auto it = decks[d].find(list);
      if (it == decks[d].end() || !it->is_array()) continue;
      for (std::size_t i = 0; i < it->size(); i++) {
        // Skipped entries still count in i, so an index in a lint message points to the same entry
        // as one from checkContent.
        if (!(*it)[i].is_string()) continue;
        TaggedText t = splitTags((*it)[i].get<std::string>());
        f(CardAt{d, list, i, std::string(list) == "Rule" && i % 2 == 1, t.text, t.tags});
      }
    }
  }
}

}  // namespace

std::vector<std::string> lintDecks(const json& decks, const std::string& file, bool french) {
  std::vector<std::string> out;
  forEachCard(decks, [&](const CardAt& c) {
    // The empty list name turns off the timer rules for a rule's end text, while the message still
    // names the real list.
    for (auto& p : lintCard(c.endText ? "" : c.list, c.text, c.tags, french))
      out.push_back(file + ": category " + std::to_string(c.deck + 1) + ", " + c.list + ", index " +
                    std::to_string(c.index) + ": " + p);
  });
  return out;
}

std::vector<std::string> lintRepeats(const json& decks, const std::string& file, bool french) {
  std::vector<std::string> out;
  std::vector<Card> cards;
  std::map<std::size_t, std::map<std::string, std::vector<std::string>>> used;  // deck -> template -> where
  forEachCard(decks, [&](const CardAt& c) {
    // End texts of different rules naturally resemble each other, so they take no part in either
    // kind of repeat.
    if (c.endText) return;
    Words w = cardWords(c.text);
    for (auto& tp : templates(french))
      if (matches(w, tp)) used[c.deck][tp.name].push_back(c.list + " " + std::to_string(c.index));
    WordSet content = contentWords(c.text, french);
    // With one or two content words a chance match would already give a high share, so such cards
    // are not compared.
    if (content.size() >= 3) cards.push_back({c.deck, c.list, c.index, content});
  });
  for (auto& [deck, byName] : used)
    for (auto& [name, at] : byName) {
      // Three uses in one deck are allowed, the fourth brings a message listing all of them. Decks
      // are counted separately.
      if (at.size() <= 3) continue;
      std::string all;
      for (auto& a : at) all += (all.empty() ? "" : ", ") + a;
      out.push_back(file + ": category " + std::to_string(deck + 1) + ": the template \"" + name + "\" " +
                    std::to_string(at.size()) + " times, 3 at most (" + all + ")");
    }
  for (std::size_t a = 0; a < cards.size(); a++)
    for (std::size_t b = a + 1; b < cards.size(); b++)
      if (double j = jaccard(cards[a].content, cards[b].content); j >= kNearDuplicate)
        out.push_back(where(file, cards[a]) + ": nearly the same card as " +
                      where(file, cards[b]).substr(file.size() + 2) + " (" + std::to_string(int(j * 100 + 0.5)) +
                      "% of the words shared)");
  return out;
}

void lintContentFiles(const fs::path& dir, Report& r) {
  for (auto [name, french] : {std::pair{"Json_ENG.json", false}, std::pair{"Json_FR.json", true}}) {
    json doc;
    Report quiet;  // the file's own problems are reported by checkContentFiles
    // A file that can't be read is skipped, and the other language is still linted.
    if (!readJson(dir / name, name, doc, quiet)) continue;
    for (auto& p : lintDecks(doc, name, french)) r.add(p);
    for (auto& p : lintRepeats(doc, name, french)) r.add(p);
  }
}

}  // namespace check
