// The JSON text of the render ops. Sections: numbers, strings and
// properties; a label's spans; colours.
#include "render_text.h"

#include <cmath>
#include <cstdio>

#include "render.h"
#include "widgets.h"

namespace eng::json_text {

// A number to two decimals, as short as it goes ("12", "0.5", "-3.25").
// Written by hand: the C library's float formatting works in long double,
// which the web build emulates in software, at a cost the first frame of a
// slow phone felt.
std::string num(float v) {
  char buf[32];
  if (!std::isfinite(v) || std::fabs(v) >= 1e9f) {
    std::snprintf(buf, sizeof buf, "%g", std::isfinite(v) ? v : 0.0f);
    return buf;
  }
  long long n = std::llround(v * 100.0f);
  char* p = buf + sizeof buf;
  *--p = 0;
  bool negative = n < 0;
  unsigned long long u = negative ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
  unsigned cents = unsigned(u % 100);
  u /= 100;
  if (cents) {
    if (cents % 10) *--p = char('0' + cents % 10);
    *--p = char('0' + cents / 10);
    *--p = '.';
  }
  do {
    *--p = char('0' + u % 10);
    u /= 10;
  } while (u);
  if (negative) *--p = '-';  // never "-0": n is at least one cent
  return p;
}

void jsonString(std::string& out, std::string_view s) {
  out += '"';
  for (unsigned char ch : s) {
    switch (ch) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (ch < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", ch);
          out += buf;
        } else {
          out += char(ch);
        }
    }
  }
  out += '"';
}

// Appends one property of a set op: ,"key":value
void addNum(std::string& props, const char* key, float v) {
  props += ",\"";
  props += key;
  props += "\":";
  props += num(v);
}

void addStr(std::string& props, const char* key, std::string_view v) {
  props += ",\"";
  props += key;
  props += "\":";
  jsonString(props, v);
}

void addFlag(std::string& props, const char* key, bool v) {
  props += ",\"";
  props += key;
  props += v ? "\":true" : "\":false";
}

std::string spansJson(const Text& t) {
  std::string s = "[";
  bool first = true;
  for (auto& sp : t.spans()) {
    if (!first) s += ',';
    first = false;
    s += '[';
    jsonString(s, sp.text);
    s += ',' + num(sp.size) + ']';
  }
  s += ']';
  return s;
}

// The CSS of a colour, built again only when the colour changed.
const std::string& css(const Color& c, Color& of, std::string& text, bool& valid) {
  if (!valid || !(c == of)) {
    text = cssColor(c);
    of = c;
    valid = true;
  }
  return text;
}

}  // namespace eng::json_text

namespace eng {

std::string cssColor(const Color& c) {
  auto ch = [](float v) { return std::to_string(int(std::lround(std::fmin(std::fmax(v, 0.f), 1.f) * 255))); };
  return "rgba(" + ch(c.r) + "," + ch(c.g) + "," + ch(c.b) + "," + json_text::num(c.a) + ")";
}

}  // namespace eng
