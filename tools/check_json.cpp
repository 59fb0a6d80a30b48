// clinko check: reading JSON carefully (bounded files, positions of errors,
// nesting and duplicate keys) and printing what came from a file safely.
#include <cstdio>
#include <set>

#include "platform/native/native_backend.h"
#include "tools/check.h"

namespace check {

using nlohmann::json;

// Backslashes are copied as they are, so running the result through again changes nothing, but a
// written-out \n cannot be told from those two characters in the source.
std::string printable(const std::string& s) {
  std::string o;
  auto hex = [&](unsigned char c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\x%02x", c);
    o += buf;
  };
  for (std::size_t i = 0; i < s.size(); i++) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '\n') o += "\\n";
    else if (c == '\t') o += "\\t";
    else if (c == '\r') o += "\\r";
    else if (c < 0x20 || c == 0x7f) hex(c);
    else if (c < 0x80) o += char(c);
    else {
      // Whole UTF-8 sequences pass, except the C1 controls (U+0080..U+009F);
      // a stray byte is written out, as some terminals read 0x9B as a control.
      int n = (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 0;
      bool whole = n > 0;
      for (int k = 1; whole && k <= n; k++)
        whole = i + std::size_t(k) < s.size() && (static_cast<unsigned char>(s[i + std::size_t(k)]) & 0xC0) == 0x80;
      // Only the lead byte is written here; the loop then meets the second byte alone and writes
      // that too. C2 9B therefore comes out as \xc2\x9b.
      bool c1 = n == 1 && c == 0xC2 && whole && static_cast<unsigned char>(s[i + 1]) < 0xA0;
      if (!whole || c1) {
        hex(c);
        continue;
      }
      o.append(s, i, std::size_t(n) + 1);
      i += std::size_t(n);
    }
  }
  return o;
}

// One pass does everything: the callback follows the nesting and the keys while the parser builds
// `out`. A false return means that `out` must not be used; the reason has then been reported.
bool parseJson(const std::string& text, const std::string& shown, json& out, Report& r, int maxDepth) {
  struct Object {
    std::set<std::string> keys;
    std::string name;
  };
  std::vector<Object> objects;  // the open objects, innermost last
  std::vector<std::string> path;
  std::string lastKey;
  int depth = 0;
  bool tooDeep = false;
  std::size_t duplicates = 0;
  auto where = [&] {
    std::string w;
    for (auto& o : objects)
      if (!o.name.empty()) w += "/" + o.name;
    return w.empty() ? std::string("at the top level") : "in " + w;
  };
  json::parser_callback_t cb = [&](int, json::parse_event_t ev, json& parsed) {
    switch (ev) {
      case json::parse_event_t::object_start:
      case json::parse_event_t::array_start:
        // With a limit of 64 the 65th open bracket trips this. tooDeep is never reset, so it is
        // reported once, and from then on each event returns false, which makes the parser discard
        // values instead of storing them.
        if (++depth > maxDepth && !tooDeep) {
          tooDeep = true;
          r.add(shown + ": nested deeper than " + std::to_string(maxDepth) + " levels");
        }
        if (ev == json::parse_event_t::object_start) objects.push_back({{}, lastKey});
        lastKey.clear();
        return !tooDeep;
      case json::parse_event_t::object_end:
      case json::parse_event_t::array_end:
        depth--;
        if (ev == json::parse_event_t::object_end && !objects.empty()) objects.pop_back();
        return !tooDeep;
      case json::parse_event_t::key:
        lastKey = parsed.get<std::string>();
        // The parser accepts repeated keys without a word, so each open object keeps its own set.
        // The same key in two different objects is fine. After 20 reports the rest are only
        // counted, so a badly broken file does not flood the output.
        if (!objects.empty() && !objects.back().keys.insert(lastKey).second && duplicates++ < 20)
          r.add(shown + ": the key \"" + lastKey + "\" is given twice " + where());
        return !tooDeep;
      case json::parse_event_t::value: return !tooDeep;
    }
    return true;
  };
  try {
    out = json::parse(text, cb, true);
  } catch (const json::parse_error& e) {
    std::size_t at = e.byte ? e.byte - 1 : 0;
    std::size_t line = 1, col = 1;
    for (std::size_t i = 0; i < at && i < text.size(); i++) {
      if (text[i] == '\n') {
        line++;
        col = 1;
      } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
        col++;
      }
    }
    // The library's message gives its own position before the reason. The search starts at "parse
    // error", so the part up to the next ": " is cut; if the wording does not match, the message
    // is kept whole.
    std::string why = e.what();
    auto colon = why.find(": ", why.find("parse error"));
    why = colon == std::string::npos ? why : why.substr(colon + 2);
    r.add(shown + ": not valid JSON at line " + std::to_string(line) + ", column " + std::to_string(col) + " (" + why +
          ")");
    return false;
  }
  return !tooDeep;  // a duplicate key is reported; the rest can still be checked
}

// `p` is opened, while `shown` is only the name used in reports. A file that cannot be read leaves
// `out` untouched.
bool readJson(const std::filesystem::path& p, const std::string& shown, json& out, Report& r, int maxDepth) {
  eng::FileText f = eng::readDataFile(p);
  if (!f.ok()) {
    r.add(shown + ": " + f.error);
    return false;
  }
  return parseJson(f.text, shown, out, r, maxDepth);
}

}  // namespace check
