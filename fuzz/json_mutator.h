// A JSON-aware mutator for the targets that read JSON. Byte-level mutations
// mostly break the syntax and seldom change what a valid file says, so most
// of the time the input is parsed and one value is changed the way a wrong
// file would differ: a number turned negative, huge or zero, a string
// replaced by another one of the same file (an id pointing elsewhere), a
// field dropped, a list item doubled or a part moved to another place. The
// rest of the time, and for text that is no JSON, libFuzzer mutates bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace fuzz {

inline void collectNodes(nlohmann::json& j, std::vector<nlohmann::json*>& out) {
  out.push_back(&j);
  if (j.is_structured())
    for (auto& e : j) collectNodes(e, out);
}

inline void mutateJson(nlohmann::json& doc, std::mt19937& rng) {
  std::vector<nlohmann::json*> nodes;
  collectNodes(doc, nodes);
  std::vector<std::string> strings, keys;
  for (auto* n : nodes) {
    if (n->is_string()) strings.push_back(n->get<std::string>());
    if (n->is_object())
      for (auto& [k, v] : n->items()) keys.push_back(k);
  }
  auto pick = [&](std::size_t n) { return std::size_t(rng() % n); };
  nlohmann::json& n = *nodes[pick(nodes.size())];
  nlohmann::json other = *nodes[pick(nodes.size())];  // a copy: n may hold it
  switch (pick(4)) {
    case 0:  // put another part of the file here
      n = other;
      return;
    case 1:
      if (n.is_object() && !n.empty()) {  // drop a field
        auto it = n.begin();
        std::advance(it, pick(n.size()));
        n.erase(it);
        return;
      }
      if (n.is_array() && !n.empty()) {  // drop or double an item
        std::size_t i = pick(n.size());
        if (rng() % 2) n.erase(i);
        else {
          nlohmann::json item = n[i];
          n.insert(n.begin() + std::ptrdiff_t(i), item);
        }
        return;
      }
      break;
    case 2:
      if (n.is_object()) {  // a field of another object, or a new one
        std::string key = !keys.empty() && rng() % 2          ? keys[pick(keys.size())]
                          : strings.empty() || rng() % 3 == 0 ? "x"
                                                              : strings[pick(strings.size())];
        n[key] = other;
        return;
      }
      if (n.is_array()) {
        n.push_back(other);
        return;
      }
      break;
    default: break;
  }
  if (n.is_number()) {
    static const double values[] = {
        0, -1, 1, -0.5, 2, 255, 1e6, -1e6, 1e30, -1e30, 2147483647.0, 2147483648.0, -2147483649.0, 1e-30};
    std::int64_t v = n.is_number_integer() ? n.get<std::int64_t>() : 0;
    if (rng() % 3 == 0 && v != INT64_MIN) n = -v;
    else n = values[pick(std::size(values))];
  } else if (n.is_string()) {
    static const char* texts[] = {"", "xx1", "xx1 xx2 xx3", "<size=99>a</size>", "#ff00ff", "a=b\nc", "0", "-1"};
    if (!strings.empty() && rng() % 2) n = strings[pick(strings.size())];
    else if (rng() % 2) n = texts[pick(std::size(texts))];
    else n = n.get<std::string>() + n.get<std::string>();
  } else if (n.is_boolean()) {
    n = !n.get<bool>();
  } else {
    n = other;
  }
}

}  // namespace fuzz

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed) {
  std::mt19937 rng(seed);
  if (rng() % 4 != 0) {
    nlohmann::json doc = nlohmann::json::parse(data, data + size, nullptr, false);
    if (!doc.is_discarded()) {
      for (int i = 0, n = 1 + int(rng() % 3); i < n; i++) fuzz::mutateJson(doc, rng);
      std::string out = doc.dump();
      if (out.size() <= maxSize) {
        std::memcpy(data, out.data(), out.size());
        return out.size();
      }
    }
  }
  return LLVMFuzzerMutate(data, size, maxSize);
}
