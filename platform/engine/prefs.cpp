/*
 * Keeps named whole numbers in a map and mirrors them as text through the backend. The constructor
 * loads and parses that text once; reads then use the map, while each write saves the whole map
 * again.
 */
#include "prefs.h"

#include <cassert>
#include <cstdint>
#include <vector>

#include "json.h"

namespace eng {

// Format: a first line "clinko-prefs 1", one "key=value" line each, and a
// last line "end", so that a cut-off file is recognised as broken.

std::string Prefs::serialise(const std::map<std::string, int>& values) {
  std::string s = "clinko-prefs 1\n";
  for (auto& [k, v] : values) s += k + "=" + eng::decimal(v) + "\n";
  return s + "end\n";
}

bool Prefs::parse(const std::string& text, std::map<std::string, int>& out) {
  out.clear();
  std::size_t pos = 0;
  std::vector<std::string> lines;
  while (pos < text.size()) {
    std::size_t nl = text.find('\n', pos);
    if (nl == std::string::npos) return false;  // every line ends with a newline
    lines.push_back(text.substr(pos, nl - pos));
    pos = nl + 1;
  }
  if (lines.size() < 2 || lines.front() != "clinko-prefs 1" || lines.back() != "end") return false;
  for (std::size_t i = 1; i + 1 < lines.size(); i++) {
    const std::string& l = lines[i];
    std::size_t eq = l.find('=');
    if (eq == std::string::npos || eq == 0) return false;
    std::string num = l.substr(eq + 1);
    int v = 0;
    // The longest int, -2147483648, has 11 characters. One bad value refuses the whole text, with
    // earlier entries left in `out`.
    if (num.size() > 11 || !wholeNumber(num, v)) return false;
    out[l.substr(0, eq)] = v;
  }
  return true;
}

Prefs::Prefs(Backend& b) : b_(b) {
  auto text = b_.prefsLoad();
  // Having no stored text is no failure: the map just starts empty.
  if (text && !parse(*text, values_)) {
    values_.clear();
    b_.prefsSetAside();
    b_.log("preference store unreadable; set aside, starting with an empty one");
  }
}

int Prefs::getInt(const std::string& key, int fallback) const {
  auto it = values_.find(key);
  return it == values_.end() ? fallback : it->second;
}

void Prefs::setInt(const std::string& key, int value) {
  // Reading splits at the first '=': key "a=b" with 3 would give the value "b=3", and the whole
  // store would be refused.
  assert(key.find('=') == std::string::npos && key.find('\n') == std::string::npos);
  values_[key] = value;
  if (!b_.prefsSave(serialise(values_))) {
    // Later failures stay silent, but each call still tries to save.
    if (persistent_) b_.log("preference store not writable; keeping settings in memory");
    persistent_ = false;
  }
}

}  // namespace eng
