// Whether a card's text asks for sips, and whether it offers another way out
// ("… or …"). The content check and the game both read texts through this,
// so that what the check calls a sip is what the game warns non-drinkers of.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct SipMention {
  bool sips = false;    // "sip", "sips" / « gorgée », « gorgées »
  bool wayOut = false;  // "or" / « ou »
};

SipMention sipMention(std::string_view text, bool french);

// The text's words, lowercased (Latin-1 letters too), in order.
std::vector<std::string> cardWords(std::string_view text);
