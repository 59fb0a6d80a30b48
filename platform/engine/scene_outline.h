// The outline of a scene file, for the loader only.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace eng {

// Where the parts of a scene file lie in its text, found without parsing
// it: the value of each top-level key and, for "templates" and "objects",
// each element of the list. Parsing the file part by part lets a slow
// device build the scene over several short steps. Any surprise (not an
// object, unbalanced brackets, text after the end) returns false, and the
// caller parses the whole text instead, which names the mistake.
struct Span {
  std::size_t begin = 0, end = 0;
};
struct Outline {
  std::map<std::string, Span> values;
  std::map<std::string, std::vector<Span>> lists;
};

bool outline(const std::string& text, Outline& out);

}  // namespace eng
