// The lints over what cards ask of the players: each one red on a card made to
// break it and quiet on its fixed twin, then the cards that repeat each other,
// and the shipped decks clean of all of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "Scripts/CardTags.h"
#include "tools/check.h"

using nlohmann::json;

namespace {

// Runs one card through the same two steps for every row below: splitTags parts the raw text from
// its tags, then lintCard gets both with the list name and the language. The problems come back
// joined, one per line, so an empty string means that no lint objected.
std::string problems(const std::string& list, const std::string& raw, bool french) {
  TaggedText t = splitTags(raw);
  std::string all;
  for (auto& p : check::lintCard(list, t.text, t.tags, french)) all += p + "\n";
  return all;
}

// One row of the table: both cards are checked under the same list and language, so only their
// wording and tags can explain a different result.
struct Case {
  const char* lint;
  const char* list;
  bool french;
  const char* bad;   // the lint names this card
  const char* good;  // and not this one
  const char* says;  // a piece of the problem it reports
};

TEST(ContentLint, EachLintIsRedOnItsFaultAndQuietOnTheFix) {
  // Timers are in seconds whatever unit the text uses: "pendant une minute" wants {timer=60}. The
  // sip limit is tried with a digit (4) and with a word ("quatre"), and in both cases 3 passes.
  const Case cases[] = {
      {"confession", "Action", false, "xx1, reveal your celebrity crush, or take a sip. {confession}",
       "xx1, reveal your celebrity crush, or pass. {confession}", "free \"or pass\""},
      {"confession", "Action", true, "xx1, révèle ton crush célèbre, ou bois une gorgée. {confession}",
       "xx1, révèle ton crush célèbre, ou passe ton tour. {confession}", "ou passe ton tour"},
      // "pass" as the word of a task is not a pass
      {"confession", "Spin_the_Bottle", false,
       "The bottle picked you: pass the phone and tell us your worst date. {confession}",
       "The bottle picked you: tell us your worst date, or pass. {confession}", "free"},
      {"contact", "Action", false, "xx1, hug xx2 for a photo. {contact}",
       "xx1, ask xx2 for a hug, or pick someone who agrees. {contact}", "ask first"},
      {"contact", "Action", true, "xx1 fait un câlin à xx2. {contact}",
       "xx1 demande un câlin à xx2, ou à quelqu’un qui est d’accord. {contact}", "ask first"},
      {"timer", "Action", false, "xx1 dances for 20 seconds, or does a forfeit.",
       "xx1 dances for 20 seconds, or does a forfeit. {timer=20}", "{timer=20}"},
      {"timer", "Spin_the_Bottle", true, "La bouteille te désigne : danse pendant une minute.",
       "La bouteille te désigne : danse pendant une minute. {timer=60}", "{timer=60}"},
      {"timer", "Action", true, "xx1 et xx2 improvisent les 20 premières secondes d’un rencard.",
       "xx1 et xx2 improvisent les 20 premières secondes d’un rencard. {timer=20}", "{timer=20}"},
      {"timer", "Action", false, "xx1 tells a joke. {timer=30}", "xx1 tells a joke.", "no duration"},
      {"sips", "Action", false, "xx1 hands out 4 sips or forfeits.", "xx1 hands out 3 sips or forfeits.", "3 at most"},
      {"sips", "Action", true, "xx1 distribue quatre gorgées ou gages.", "xx1 distribue trois gorgées ou gages.",
       "3 at most"},
      {"last sip", "Action", false, "xx1 sings a lullaby, or takes a sip.",
       "xx1 sings a lullaby, or takes a sip or does 5 squats.", "last way out"},
      {"last sip", "Rule", true, "Qui rit chante un refrain, ou boit une gorgée.",
       "Qui rit boit une gorgée, ou chante un refrain.", "last way out"},
      {"last sip", "Action", false, "Fail: a sip for xx1. Then xx2 sings.", "Fail: a sip or a forfeit for xx1.",
       "last way out"},
  };
  for (const Case& c : cases) {
    // The lint's name only labels a failure; what ties a row to its lint is the piece of message
    // in says.
    SCOPED_TRACE(std::string(c.lint) + ": " + c.bad);
    std::string bad = problems(c.list, c.bad, c.french);
    // A substring is enough here, so a bad card may draw further problems. The good card must come
    // back empty, which means a new lint in lintCard can turn any of these rows red.
    EXPECT_NE(bad.find(c.says), std::string::npos) << bad;
    EXPECT_EQ(problems(c.list, c.good, c.french), "");
  }
}

TEST(ContentLint, DurationsThatAskForNothing) {
  // A look back, a short beat and a rule's recurring task need no timer.
  EXPECT_EQ(problems("Action", "Everyone who checked their phone in the last 5 minutes does 5 squats.", false), "");
  EXPECT_EQ(problems("Action", "Everyone snores for 3 seconds.", false), "");
  EXPECT_EQ(problems("Rule", "Whoever laughs dances for 10 seconds.", false), "");
}

// Builds a content file of one deck with all four lists present, the unused ones as empty arrays
// rather than null. The result is an array even for a single deck, the shape lintRepeats is given
// throughout.
json decks(const json& actions, const json& rules = json::array()) {
  json deck = {
      {"Spin_the_Bottle", json::array()}, {"Never_Have_I_Ever", json::array()}, {"Rule", rules}, {"Action", actions}};
  return json::array({deck});
}

// Counts messages, not occurrences: a message holding the piece twice adds one.
int countOf(const std::vector<std::string>& ps, const std::string& piece) {
  int n = 0;
  for (auto& p : ps) n += p.find(piece) != std::string::npos;
  return n;
}

TEST(ContentLint, NearDuplicatesAreListedInPairs) {
  // The same idea in another frame and with another penalty is one card twice;
  // a shared frame alone is not.
  json d =
      decks({"xx1, tell us the most romantic thing you have ever done, or pass.",
             "The bottle picked you: tell us the most romantic thing anyone has ever done, or take a sip or a forfeit.",
             "xx1, tell us the strangest food you have ever tasted, or pass."});
  auto ps = check::lintRepeats(d, "deck.json", false);
  // Exactly one pair may be reported, cards 0 and 1; card 2 shares only the "tell us the ... you
  // have ever ..." frame. This has to be an ASSERT because ps[0] is read next.
  ASSERT_EQ(countOf(ps, "nearly the same card"), 1) << (ps.empty() ? "" : ps[0]);
  // Categories are numbered from 1 in the message, card indices from 0.
  EXPECT_NE(ps[0].find("Action, index 0: nearly the same card as category 1, Action, index 1"), std::string::npos)
      << ps[0];

  // Across decks too.
  json two = decks({"Everyone names a film kiss they would love to reenact."});
  // The [0] takes the deck out of its one-element array; pushing the whole result would nest a
  // list inside the list of decks.
  two.push_back(decks({"Everyone names the film kiss they would most love to reenact, no repeats."})[0]);
  EXPECT_EQ(countOf(check::lintRepeats(two, "deck.json", false), "category 2, Action, index 0"), 1);
}

TEST(ContentLint, ATemplateServesThreeCardsADeck) {
  json rules = json::array();
  // Each word adds a rule and its stop card, so four words make eight entries but use the template
  // four times.
  for (const char* w : {"yes", "what", "game", "kiss"}) {
    rules.push_back(std::string("The word “") + w + "” is banned. Whoever says it does a forfeit.");
    rules.push_back("The ban is over.");
  }
  auto four = check::lintRepeats(decks(json::array(), rules), "deck.json", false);
  EXPECT_EQ(countOf(four, "the template \"the word … is banned\" 4 times"), 1);
  // Drops the last rule together with its stop card, which leaves three uses of the template, the
  // most that goes unreported.
  rules.erase(rules.end() - 2, rules.end());
  EXPECT_EQ(countOf(check::lintRepeats(decks(json::array(), rules), "deck.json", false), "template"), 0);

  // Here the shared part is just the opening "Thème :", which the message quotes in lower case.
  json fr = json::array({"Thème : les fruits !", "Thème : les pays !", "Thème : les sports !", "Thème : les fleurs !"});
  EXPECT_EQ(countOf(check::lintRepeats(decks(fr), "deck.json", true), "\"thème :\" 4 times"), 1);
}

TEST(ContentLint, ShippedDecksAreClean) {
  check::Report r;
  check::lintContentFiles(CLINKO_DATA_DIR, r);
  // Joining all problems before comparing makes a failure print the full list at once.
  std::string all;
  for (auto& p : r.problems) all += p + "\n";
  EXPECT_EQ(all, "");
}

}  // namespace
