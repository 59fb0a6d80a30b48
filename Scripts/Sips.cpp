/*
 * Splits a card's text into lowercased words and looks for a few fixed ones among them. The text
 * is decoded from UTF-8, runs of letters and digits are gathered in a buffer, and each finished
 * run goes to a callback. Both public functions use that one splitter, so they agree on where a
 * word ends.
 */
#include "Scripts/Sips.h"

namespace {

// One code point from UTF-8 at i, moving i past it; a stray byte stands for itself.
char32_t next(std::string_view s, std::size_t& i) {
  unsigned char b = static_cast<unsigned char>(s[i]);
  int n = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
  // Only a sequence cut off by the end of the text fails here; an ASCII byte (n = 0) passes even
  // as the last one.
  if (n < 0 || i + std::size_t(n) >= s.size() + (n == 0 ? 1 : 0)) {
    i++;
    return b;
  }
  char32_t c = n == 0 ? b : n == 1 ? b & 0x1F : n == 2 ? b & 0x0F : b & 0x07;
  for (int k = 1; k <= n; k++) {
    unsigned char x = static_cast<unsigned char>(s[i + std::size_t(k)]);
    if ((x & 0xC0) != 0x80) {
      i++;
      return b;
    }
    // For é, bytes C3 A9: 0x03 shifted by six, with 0x29 added, gives 0xE9.
    c = (c << 6) | (x & 0x3F);
  }
  i += std::size_t(n) + 1;
  return c;
}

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

bool isWordChar(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7);
}

// Calls `f` with each word of the text, lowercased, in one buffer: the draw
// reads every card this way, so it makes no list.
template <class F>
void eachWord(std::string_view text, F f) {
  std::string cur;
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = next(text, i);
    if (isWordChar(c)) {
      encode(lower(c), cur);
    } else if (!cur.empty()) {
      // The callback gets the buffer itself, cleared right after, so a word to be kept must be
      // copied.
      f(cur);
      cur.clear();
    }
  }
  // A text that ends in a letter or digit has its last word still waiting.
  if (!cur.empty()) f(cur);
}

}  // namespace

std::vector<std::string> cardWords(std::string_view text) {
  std::vector<std::string> out;
  eachWord(text, [&out](const std::string& w) { out.push_back(w); });
  return out;
}

SipMention sipMention(std::string_view text, bool french) {
  SipMention m;
  eachWord(text, [&m, french](const std::string& w) {
    // Whole words are compared, so "sipping" does not count.
    if (french ? (w == "gorgée" || w == "gorgées") : (w == "sip" || w == "sips")) m.sips = true;
    if (w == (french ? "ou" : "or")) m.wayOut = true;
  });
  return m;
}
