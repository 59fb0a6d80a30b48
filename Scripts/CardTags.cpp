/*
 * Splits a trailing "{...}" group off a card's raw text and reads its tags, and writes tags back
 * in the same form. splitTags finds the group, cuts it from the shown text and hands each
 * comma-separated piece to readTag, which returns an error string or "". The tags are gathered in
 * a local CardTags that reaches the result only after the last one passes, so a group with an
 * error leaves the result's tags at their defaults.
 */
#include "Scripts/CardTags.h"

#include <vector>

#include "platform/engine/json.h"

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

// Strips the spaces before a group, the no-break ones included.
std::string withoutTrailingSpaces(std::string_view s) {
  // No-break spaces are matched as whole UTF-8 sequences, U+00A0 in two bytes and U+202F in three.
  // Cutting a lone 0xA0 byte would break a letter such as "à", which is 0xC3 0xA0.
  for (;;) {
    if (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    else if (s.size() >= 2 && s.substr(s.size() - 2) == "\xC2\xA0") s.remove_suffix(2);
    else if (s.size() >= 3 && s.substr(s.size() - 3) == "\xE2\x80\xAF") s.remove_suffix(3);
    else return std::string(s);
  }
}

// Reads one tag into `tags`; returns what is wrong with it, or "".
std::string readTag(std::string_view tag, CardTags& tags, std::vector<std::string_view>& seen) {
  // Without a "=" the name is the whole tag. Names are compared rather than tags, so
  // "timer=30,timer=60" counts as a duplicate.
  std::string_view name = tag.substr(0, tag.find('='));
  for (auto s : seen)
    if (s == name) return "the tag \"" + std::string(name) + "\" is given twice";
  seen.push_back(name);
  if (tag == "contact") tags.contact = true;
  else if (tag == "romance") tags.romance = true;
  else if (tag == "confession") tags.confession = true;
  else if (name == "timer") {
    // "timer=30" leaves "30" and gives 30. A bare "timer" and "timer=" both leave nothing and are
    // refused, as is "timer=4", which is under kTimerMin.
    std::string_view n = tag.size() > 6 ? tag.substr(6) : std::string_view{};
    int v = 0;
    bool digits = !n.empty() && n.size() <= 4;
    for (char c : n) {
      if (c < '0' || c > '9') digits = false;
      else v = v * 10 + (c - '0');
    }
    if (tag.size() < 6 || !digits || v < kTimerMin || v > kTimerMax)
      return "\"" + std::string(tag) + "\": a timer is timer=N, N seconds from " + eng::decimal(kTimerMin) + " to " +
             eng::decimal(kTimerMax);
    tags.timer = v;
  } else {
    return "unknown tag \"" + std::string(tag) + "\" (the tags are contact, romance, confession and timer=N)";
  }
  return "";
}

}  // namespace

TaggedText splitTags(std::string_view raw) {
  TaggedText out;
  std::string_view body = raw;
  while (!body.empty() && isSpace(body.back())) body.remove_suffix(1);
  std::size_t open = std::string_view::npos;
  if (!body.empty() && body.back() == '}') {
    open = body.rfind('{');
    if (open == std::string_view::npos) {
      out.text = std::string(raw);
      out.error = "a \"}\" at the end without its \"{\"";
      return out;
    }
  }
  std::string_view before = open == std::string_view::npos ? body : body.substr(0, open);
  // Any brace left outside the group is an error. "Pass {contact" has only an opening brace and
  // gets the first message; "{contact} or pass" ends its braces with "}" and gets the second.
  if (std::size_t brace = before.find_last_of("{}"); brace != std::string_view::npos) {
    out.text = withoutTrailingSpaces(before);
    out.error = open == std::string_view::npos && before[brace] == '{'
                    ? "a tag group without its closing \"}\""
                    : "a brace before the end: a tag group goes once, at the very end of the text";
    return out;
  }
  out.text = open == std::string_view::npos ? std::string(raw) : withoutTrailingSpaces(before);
  if (open == std::string_view::npos) return out;

  // Leaves out both braces: in "x {romance}" body has 11 characters and open is 2, so 11 - 2 - 2 =
  // 7 are taken from index 3.
  std::string_view group = body.substr(open + 1, body.size() - open - 2);
  if (trimmed(group).empty()) {
    out.error = "an empty tag group \"{}\"";
    return out;
  }
  std::vector<std::string_view> seen;
  CardTags tags;
  while (true) {
    std::size_t comma = group.find(',');
    std::string_view tag = trimmed(group.substr(0, comma));
    if (tag.empty()) {
      out.error = "an empty tag in \"{" + std::string(body.substr(open + 1, body.size() - open - 2)) + "}\"";
      return out;
    }
    if (auto e = readTag(tag, tags, seen); !e.empty()) {
      out.error = e;
      return out;
    }
    if (comma == std::string_view::npos) break;
    group.remove_prefix(comma + 1);
  }
  out.tags = tags;
  return out;
}

// The order is fixed, so "{timer=30,contact}" comes back as "{contact,timer=30}".
std::string tagGroup(const CardTags& t) {
  std::string g;
  auto add = [&g](const std::string& s) { g += (g.empty() ? "" : ",") + s; };
  if (t.contact) add("contact");
  if (t.romance) add("romance");
  if (t.confession) add("confession");
  if (t.timer) add("timer=" + eng::decimal(t.timer));
  return g.empty() ? "" : "{" + g + "}";
}
