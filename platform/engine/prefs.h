// The preference store: string keys to integers, saved whole after every
// write (an atomic file natively, localStorage in the browser, memory when
// neither works). A store that does not parse is set aside, never trusted.
#pragma once

#include <map>
#include <string>

#include "backend.h"

namespace eng {

// String keys to integers, saved whole after every write.
class Prefs {
 public:
  explicit Prefs(Backend& b);
  int getInt(const std::string& key, int fallback) const;
  void setInt(const std::string& key, int value);
  bool hasKey(const std::string& key) const { return values_.count(key) != 0; }
  bool persistent() const { return persistent_; }
  static std::string serialise(const std::map<std::string, int>& values);
  // Returns false when the text is not a store written by serialise.
  static bool parse(const std::string& text, std::map<std::string, int>& out);

 private:
  Backend& b_;
  std::map<std::string, int> values_;
  bool persistent_ = true;
};

}  // namespace eng
