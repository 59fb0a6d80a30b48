// Scans a scene file's text without parsing it. Sections: skipping spaces,
// strings and values; the outline of the top level and its two lists.
#include "scene_outline.h"

namespace eng {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// The scans below read the text through a plain pointer: on the web build,
// which is optimised for size, every std::string index is a call.
struct Chars {
  const char* p;
  std::size_t size;
};

std::size_t skipSpace(Chars t, std::size_t i) {
  while (i < t.size && isSpace(t.p[i])) i++;
  return i;
}

// The end of the string that starts at i (on its quote), or npos.
std::size_t skipString(Chars t, std::size_t i) {
  for (i++; i < t.size; i++) {
    if (t.p[i] == '\\') i++;
    else if (t.p[i] == '"') return i + 1;
  }
  return std::string::npos;
}

// The end of the value that starts at i, or npos.
std::size_t skipValue(Chars t, std::size_t i) {
  if (i >= t.size) return std::string::npos;
  if (t.p[i] == '"') return skipString(t, i);
  if (t.p[i] != '{' && t.p[i] != '[') {
    while (i < t.size && !isSpace(t.p[i]) && t.p[i] != ',' && t.p[i] != ']' && t.p[i] != '}') i++;
    return i;
  }
  int depth = 0;
  while (i < t.size) {
    char c = t.p[i];
    if (c == '"') {
      i = skipString(t, i);
      if (i == std::string::npos) return i;
      continue;
    }
    if (c == '{' || c == '[') depth++;
    if (c == '}' || c == ']') {
      if (--depth == 0) return i + 1;
    }
    i++;
  }
  return std::string::npos;
}

}  // namespace

bool outline(const std::string& text, Outline& out) {
  Chars t{text.data(), text.size()};
  std::size_t i = skipSpace(t, 0);
  if (i >= t.size || t.p[i] != '{') return false;
  i = skipSpace(t, i + 1);
  if (i < t.size && t.p[i] == '}') return skipSpace(t, i + 1) == t.size;
  while (i < t.size) {
    if (t.p[i] != '"') return false;
    std::size_t keyEnd = skipString(t, i);
    if (keyEnd == std::string::npos) return false;
    std::string key(t.p + i + 1, keyEnd - i - 2);
    if (key.find('\\') != std::string::npos) return false;
    i = skipSpace(t, keyEnd);
    if (i >= t.size || t.p[i] != ':') return false;
    i = skipSpace(t, i + 1);
    std::size_t end = skipValue(t, i);
    if (end == std::string::npos || end == i) return false;
    out.values[key] = {i, end};
    if ((key == "templates" || key == "objects") && t.p[i] == '[') {
      auto& items = out.lists[key];
      items.clear();
      std::size_t j = skipSpace(t, i + 1);
      while (j < end - 1) {
        std::size_t e = skipValue(t, j);
        if (e == std::string::npos || e == j || e > end - 1) return false;
        items.push_back({j, e});
        j = skipSpace(t, e);
        if (j < end - 1) {
          if (t.p[j] != ',') return false;
          j = skipSpace(t, j + 1);
        }
      }
    }
    i = skipSpace(t, end);
    if (i < t.size && t.p[i] == ',') {
      i = skipSpace(t, i + 1);
      continue;
    }
    if (i < t.size && t.p[i] == '}') return skipSpace(t, i + 1) == t.size;
    return false;
  }
  return false;
}

}  // namespace eng
