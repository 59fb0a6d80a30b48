// The JSON text of the render ops. Sections: numbers, strings and
// properties; a label's spans; colours.
#include "render_text.h"

#include <cmath>

#include "json.h"
#include "render.h"
#include "widgets.h"

namespace eng::json_text {

namespace {

const char kHex[] = "0123456789abcdef";

// A value of a billion or more, as "%g" writes it: six significant digits,
// trailing zeros dropped, then the exponent ("1.5e+09").
std::string large(double v) {
  std::string out = v < 0 ? "-" : "";
  v = std::fabs(v);
  int e = 9;
  double p = 1e9;
  while (v >= p * 10) {
    p *= 10;
    e++;
  }
  long long digits = std::llround(v / p * 1e5);
  if (digits >= 1000000) {  // rounded up to the next power of ten
    digits /= 10;
    e++;
  }
  std::string d = eng::decimal(digits);
  while (d.size() > 1 && d.back() == '0') d.pop_back();
  out += d[0];
  if (d.size() > 1) out += '.' + d.substr(1);
  out += "e+";
  if (e < 10) out += '0';
  out += eng::decimal(e);
  return out;
}

}  // namespace

// A number to two decimals, as short as it goes ("12", "0.5", "-3.25").
// Written by hand: the C library's float formatting works in long double,
// which the web build emulates in software, and brings printf's whole
// formatter into the wasm.
std::string num(float v) {
  if (!std::isfinite(v)) return "0";
  if (std::fabs(v) >= 1e9f) return large(v);
  char buf[32];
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
          out += "\\u00";
          out += kHex[ch >> 4];
          out += kHex[ch & 15];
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
  auto ch = [](float v) { return eng::decimal(int(std::lround(std::fmin(std::fmax(v, 0.f), 1.f) * 255))); };
  return "rgba(" + ch(c.r) + "," + ch(c.g) + "," + ch(c.b) + "," + json_text::num(c.a) + ")";
}

}  // namespace eng
