// Template parts of the registry that need the whole JSON library: only a
// type with a list of component handles (std::vector<Ref<T>>) includes this.
#pragma once

#include "json.h"
#include "registry.h"

namespace eng {

template <class T>
std::string loadValue(std::vector<Ref<T>>& v, const Json& j, const Resolver& r) {
  if (!j.IsArray()) return "expected a list of object ids";
  v.clear();
  for (auto& e : j.GetArray()) {
    Ref<T> one;
    std::string err = loadValue(one, e, r);
    if (!err.empty()) return err;
    v.push_back(one);
  }
  return "";
}

}  // namespace eng
