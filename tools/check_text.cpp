// clinko check: rules for a single text (French typography, apostrophes,
// drinking without an alternative, label prefixes) and the normal form under
// which two texts count as the same card.
#include <cstdint>

#include "Scripts/Sips.h"
#include "tools/check.h"

namespace check {

namespace {

// Held as code points, not UTF-8 bytes, so they compare directly with what decode returns. The
// colon takes the full-width no-break space; the other marks checked below take the narrow one.
constexpr char32_t kNarrowNbsp = 0x202F, kNbsp = 0x00A0, kEllipsis = 0x2026;

struct CodePoint {
  char32_t c;
  // Lets a caller go from a character index back to the original bytes and cut the text without
  // splitting a character.
  std::size_t at;  // byte offset
};

// Decodes UTF-8; a stray byte stands for itself.
std::vector<CodePoint> decode(const std::string& s) {
  std::vector<CodePoint> out;
  for (std::size_t i = 0; i < s.size();) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    // Number of continuation bytes announced by the lead byte; -1 for a byte that cannot start a
    // character.
    int n = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    char32_t c = n == 0 ? b : n == 1 ? b & 0x1F : n == 2 ? b & 0x0F : b & 0x07;
    // Catches a sequence cut short by the end of the text: a lone 0xC3 has n = 1 and size 1, so 0
    // + 1 >= 1 holds. The extra 1 keeps an ASCII last byte from being caught too.
    if (n < 0 || i + std::size_t(n) >= s.size() + (n == 0 ? 1 : 0)) {
      out.push_back({b, i});
      i++;
      continue;
    }
    bool ok = true;
    for (int k = 1; k <= n; k++) {
      unsigned char x = static_cast<unsigned char>(s[i + std::size_t(k)]);
      if ((x & 0xC0) != 0x80) ok = false;
      // Each continuation byte adds six bits: for « (C2 AB), 0x02 << 6 | 0x2B gives 0xAB.
      c = (c << 6) | (x & 0x3F);
    }
    if (!ok) {
      out.push_back({b, i});
      // Only the lead byte is consumed, so the bytes after it are decoded afresh and a valid
      // character among them is kept.
      i++;
      continue;
    }
    out.push_back({c, i});
    i += std::size_t(n) + 1;
  }
  return out;
}

// Appends to `o` rather than replacing it, so callers can build a string one character at a time.
void encode(char32_t c, std::string& o) {
  if (c < 0x80) {
    o += char(c);
  } else if (c < 0x800) {
    o += char(0xC0 | (c >> 6));
    o += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    o += char(0xE0 | (c >> 12));
    o += char(0x80 | ((c >> 6) & 0x3F));
    o += char(0x80 | (c & 0x3F));
  } else {
    o += char(0xF0 | (c >> 18));
    o += char(0x80 | ((c >> 12) & 0x3F));
    o += char(0x80 | ((c >> 6) & 0x3F));
    o += char(0x80 | (c & 0x3F));
  }
}

char32_t lower(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  // 0xD7 is the multiplication sign; adding 32 would turn it into the division sign.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;  // Latin-1 capitals
  if (c == 0x152) return 0x153;                            // Œ
  return c;
}

// A few characters either side of a position, to show where a problem is.
std::string around(const std::vector<CodePoint>& cps, std::size_t i, const std::string& text) {
  // `to` is exclusive: for i = 20 in a long text the excerpt runs from 8 to 27. `cps` must not be
  // empty, since cps[from] is read next.
  std::size_t from = i >= 12 ? i - 12 : 0, to = std::min(cps.size(), i + 8);
  std::size_t a = cps[from].at, b = to < cps.size() ? cps[to].at : text.size();
  return (from ? "…" : "") + text.substr(a, b - a) + (to < cps.size() ? "…" : "");
}

std::string describe(char32_t c) {
  if (c == ' ') return "an ordinary space";
  if (c == kNbsp) return "a no-break space (U+00A0)";
  if (c == kNarrowNbsp) return "a narrow no-break space (U+202F)";
  return "no space";
}

}  // namespace

std::vector<std::string> frenchTypography(const std::string& text) {
  std::vector<std::string> out;
  auto cps = decode(text);
  // Gives 0 past the end, so the look-ahead below needs no bounds checks.
  auto at = [&](std::size_t i) -> char32_t { return i < cps.size() ? cps[i].c : 0; };
  auto afterMark = [](char32_t c) { return c == '!' || c == '?' || c == kEllipsis; };
  for (std::size_t i = 0; i < cps.size(); i++) {
    char32_t c = cps[i].c, prev = i ? cps[i - 1].c : 0;
    std::string mark;
    encode(c, mark);
    char32_t want = 0;
    bool before = true;
    if (c == '!' || c == '?' || c == ';') {
      if (i == 0 || afterMark(prev)) continue;  // "?!" is one group
      want = kNarrowNbsp;
    } else if (c == ':') {
      if (i == 0 || afterMark(prev)) continue;
      // A colon at the very end is not excused here, as at() then gives 0, which is no digit.
      if (prev >= '0' && prev <= '9' && at(i + 1) >= '0' && at(i + 1) <= '9') continue;  // 10:30
      if (at(i + 1) == '/' && at(i + 2) == '/') continue;                                // an address
      want = kNbsp;
    } else if (c == 0xAB) {  // «
      if (i + 1 >= cps.size()) continue;
      want = kNarrowNbsp;
      // The opening guillemet is the one mark whose space follows it; one that ends the text was
      // skipped above.
      before = false;
    } else if (c == 0xBB) {  // »
      if (i == 0) continue;
      want = kNarrowNbsp;
    } else {
      continue;
    }
    char32_t got = before ? prev : at(i + 1);
    if (got == want) continue;
    out.push_back(describe(got) + (before ? " before \"" : " after \"") + mark + "\" (" +
                  (want == kNbsp ? "a no-break space U+00A0" : "a narrow no-break space U+202F") +
                  " goes there) in \"" + around(cps, i, text) + "\"");
  }
  return out;
}

std::string straightApostrophe(const std::string& text) {
  // Only the first apostrophe is reported. A byte search is enough, as an ASCII byte never occurs
  // inside a longer UTF-8 character.
  auto p = text.find('\'');
  if (p == std::string::npos) return "";
  auto cps = decode(text);
  // Turns the byte offset into the character index that around() expects.
  std::size_t i = 0;
  while (i < cps.size() && cps[i].at < p) i++;
  return "a straight apostrophe ' (the French texts use ’ U+2019) in \"" + around(cps, i, text) + "\"";
}

std::string sipWithoutAlternative(const std::string& text, bool french) {
  SipMention m = sipMention(text, french);
  if (!m.sips || m.wayOut) return "";
  auto cps = decode(text);
  // Counted in characters: cps[48] is the 49th, so its offset ends the excerpt after exactly 48.
  std::string start = cps.size() > 48 ? text.substr(0, cps[48].at) + "…" : text;
  return (french ? "asks for a gorgée with no other way out (an \"ou …\" clause): \""
                 : "asks for a sip with no other way out (an \"or …\" clause): \"") +
         start + "\"";
}

std::string labelPrefix(const std::string& text) {
  // The card's title already says it is a rule: its text does not repeat it.
  static const char* prefixes[] = {"new rule", "rule", "nouvelle règle", "règle"};
  std::string lowered;
  auto cps = decode(text);
  std::size_t i = 0;
  while (i < cps.size() && (cps[i].c == ' ' || cps[i].c == kNbsp)) i++;
  // Lowering here lets the prefixes be listed once, in lower case, accents included.
  for (; i < cps.size(); i++) encode(lower(cps[i].c), lowered);
  for (const char* p : prefixes) {
    std::string pre = p;
    if (lowered.compare(0, pre.size(), pre) != 0) continue;
    auto rest = decode(lowered.substr(pre.size()));
    std::size_t k = 0;
    while (k < rest.size() && (rest[k].c == ' ' || rest[k].c == kNbsp || rest[k].c == kNarrowNbsp)) k++;
    // The colon is what makes it a label: "Règle : buvez" is reported, "Rule of thumb" is not.
    if (k < rest.size() && rest[k].c == ':')
      return "starts with the label \"" + pre + ":\" (the card's title already says it)";
  }
  return "";
}

std::string normalised(const std::string& text) {
  std::string lowered;
  for (auto& cp : decode(text)) encode(lower(cp.c), lowered);
  // Runs after lowering, so "XX1" is caught too. All three become a space, so texts that differ
  // only in which of them they use get the same form, and the words on either side stay apart.
  for (const char* x : {"xx1", "xx2", "xx3"})
    for (std::size_t p; (p = lowered.find(x)) != std::string::npos;) lowered.replace(p, 3, " ");
  std::string out;
  // Joining with single spaces drops the original spacing from the comparison.
  for (auto& w : cardWords(lowered)) out += (out.empty() ? "" : " ") + w;
  return out;
}

}  // namespace check
