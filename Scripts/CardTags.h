// A card's text may end with one group of tags in braces, which the table
// never sees: "… or pass. {contact,romance}". The tags say what a card asks
// of the players it names, so that each player's switches can be honoured.
#pragma once

#include <string>
#include <string_view>

struct CardTags {
  bool contact = false;     // someone touches another player
  bool romance = false;     // flirting, kissing, dating, looks
  bool confession = false;  // a personal disclosure
  int timer = 0;            // seconds the card asks for; 0 when none

  bool operator==(const CardTags&) const = default;
};

struct TaggedText {
  std::string text;   // as shown: without the group and the spaces before it
  CardTags tags;      // default when the text has no group or a bad one
  std::string error;  // what is wrong with the group; empty when fine
};

// Splits a card's raw text into the shown text and its tags. A bad group is
// still cut from the shown text (when it is at the end), with its error.
TaggedText splitTags(std::string_view raw);

// The tags written back as a group ("{contact,timer=30}"), "" for none.
std::string tagGroup(const CardTags& tags);

// Whether a player's switches would keep them off a card with these tags.
inline bool namesSensitive(const CardTags& t) { return t.contact || t.romance; }

constexpr int kTimerMin = 5, kTimerMax = 600;
