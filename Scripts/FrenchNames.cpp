#include "Scripts/FrenchNames.h"

#include <array>
#include <cstdint>

namespace {

// First names whose h is aspirated: "de Hugo", never "d’Hugo". Compared in
// lower case, on the first word of the name.
constexpr std::array<std::string_view, 24> kAspiratedH = {"hervé",   "hugo",   "hector", "hilda", "hubert", "hannah",
                                                          "hanna",   "harold", "hugues", "hans",  "harry",  "helmut",
                                                          "hamid",   "hassan", "hakim",  "haley", "hayden", "heidi",
                                                          "hilaire", "honoré", "harvey", "henry", "howard", "hunter"};

// The code point at the start of s (a replacement value on bad UTF-8) and
// its length in bytes.
std::uint32_t firstCodePoint(std::string_view s, std::size_t* len) {
  auto b = [&](std::size_t i) { return std::uint32_t(static_cast<unsigned char>(s[i])); };
  *len = 1;
  if (s.empty()) return 0;
  std::uint32_t c = b(0);
  if (c < 0x80) return c;
  std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
  if (n == 0 || s.size() < n) return 0xFFFD;
  std::uint32_t cp = c & (0xFF >> (n + 1));
  for (std::size_t i = 1; i < n; i++) {
    if ((b(i) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (b(i) & 0x3F);
  }
  *len = n;
  return cp;
}

// The plain lower-case letter of a Latin letter with or without accent, or 0.
char baseLetter(std::uint32_t cp) {
  if (cp < 0x80) {
    char c = char(cp);
    if (c >= 'A' && c <= 'Z') return char(c - 'A' + 'a');
    return c >= 'a' && c <= 'z' ? c : 0;
  }
  if (cp >= 0xC0 && cp <= 0xFF) {
    if (cp >= 0xE0) cp -= 0x20;  // lower case to upper case
    if (cp <= 0xC6) return 'a';  // À Á Â Ã Ä Å Æ
    if (cp == 0xC7) return 'c';
    if (cp <= 0xCB) return 'e';
    if (cp <= 0xCF) return 'i';
    if (cp == 0xD1) return 'n';
    if ((cp >= 0xD2 && cp <= 0xD6) || cp == 0xD8) return 'o';
    if (cp >= 0xD9 && cp <= 0xDC) return 'u';
    if (cp == 0xDD) return 'y';
    return 0;
  }
  if (cp == 0x152 || cp == 0x153) return 'o';  // Œ œ
  return 0;
}

bool isVowel(char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u'; }

// The first word of a name in lower case, accents kept (É → é).
std::string lowerFirstWord(std::string_view name) {
  std::string out;
  std::size_t i = 0;
  while (i < name.size()) {
    std::size_t len;
    std::uint32_t cp = firstCodePoint(name.substr(i), &len);
    if (cp == ' ' || cp == '-' || cp == '\'') break;
    if (cp >= 'A' && cp <= 'Z') out += char(cp - 'A' + 'a');
    else if (len == 2 && cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) {
      cp += 0x20;
      out += char(0xC0 | (cp >> 6));
      out += char(0x80 | (cp & 0x3F));
    } else out.append(name.substr(i, len));
    i += len;
  }
  return out;
}

bool isLetterByte(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80; }

// The words that elide, in lower case; the first letter may be a capital.
constexpr std::array<std::string_view, 5> kElidable = {"de", "que", "lorsque", "puisque", "jusque"};

// When `out` ends with an elidable word and one space, drops the word's
// last letter and the space and puts the apostrophe in their place.
void elideBefore(std::string& out) {
  if (out.size() < 3 || out.back() != ' ') return;
  std::size_t end = out.size() - 1;  // the word ends here
  for (std::string_view w : kElidable) {
    if (end < w.size()) continue;
    std::size_t start = end - w.size();
    bool same = true;
    for (std::size_t k = 0; k < w.size() && same; k++) {
      char c = out[start + k];
      if (k == 0 && c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
      same = c == w[k];
    }
    if (!same) continue;
    if (start > 0 && isLetterByte(static_cast<unsigned char>(out[start - 1]))) continue;
    out.resize(end - 1);
    out += "\u2019";
    return;
  }
}

}  // namespace

bool startsWithVowelSound(std::string_view name) {
  std::size_t len;
  char first = baseLetter(firstCodePoint(name, &len));
  if (isVowel(first)) return true;
  if (first == 'y') {
    std::size_t len2;
    char second = baseLetter(firstCodePoint(name.substr(len), &len2));
    return second != 0 && !isVowel(second) && second != 'y';
  }
  if (first == 'h') {
    std::string word = lowerFirstWord(name);
    for (std::string_view a : kAspiratedH)
      if (word == a) return false;
    return true;
  }
  return false;
}

std::string fillName(const std::string& text, const std::string& placeholder, const std::string& name, bool french) {
  const bool elide = french && startsWithVowelSound(name);
  std::string out;
  std::size_t pos = 0;
  for (;;) {
    std::size_t hit = text.find(placeholder, pos);
    if (hit == std::string::npos || placeholder.empty()) break;
    out.append(text, pos, hit - pos);
    if (elide) elideBefore(out);
    out += name;
    pos = hit + placeholder.size();
  }
  out.append(text, pos, std::string::npos);
  return out;
}
