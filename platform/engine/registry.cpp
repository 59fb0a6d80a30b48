// The type table, and the loaders of the field kinds a scene file can set.
// Sections: types, value loaders.
#include "registry.h"

#include <nlohmann/json.hpp>

namespace eng {

// ---- types ----

bool TypeInfo::isA(const std::string& typeName) const {
  if (name == typeName) return true;
  for (auto& b : bases)
    if (b == typeName) return true;
  return false;
}

Registry& Registry::instance() {
  static Registry r;
  return r;
}

TypeInfo& Registry::add(const std::string& name) {
  auto& slot = types_[name];
  if (!slot) {
    slot = std::make_unique<TypeInfo>();
    slot->name = name;
  }
  return *slot;
}

const TypeInfo* Registry::find(const std::string& name) const {
  auto it = types_.find(name);
  return it == types_.end() ? nullptr : it->second.get();
}

std::uint32_t remapId(std::uint32_t id, const IdMap& map) {
  for (auto& [from, to] : map)
    if (from == id) return to;
  return id;
}

// ---- value loaders ----

std::string loadValue(std::string& v, const nlohmann::json& j, const Resolver&) {
  if (!j.is_string()) return "expected a string";
  v = j.get<std::string>();
  return "";
}
std::string loadValue(float& v, const nlohmann::json& j, const Resolver&) {
  if (!j.is_number()) return "expected a number";
  v = j.get<float>();
  return "";
}
std::string loadValue(int& v, const nlohmann::json& j, const Resolver&) {
  if (!j.is_number_integer()) return "expected a whole number";
  v = j.get<int>();
  return "";
}
std::string loadValue(bool& v, const nlohmann::json& j, const Resolver&) {
  if (!j.is_boolean()) return "expected true or false";
  v = j.get<bool>();
  return "";
}
// Colours are written as [r, g, b] or [r, g, b, a] in 0..255, or "#rrggbb[aa]".
std::string loadValue(Color& v, const nlohmann::json& j, const Resolver&) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return "expected a colour #rrggbb or #rrggbbaa";
    auto hex = [&](std::size_t i) -> int {
      int n = 0;
      for (std::size_t k = i; k < i + 2; k++) {
        char ch = s[k];
        int d = (ch >= '0' && ch <= '9')   ? ch - '0'
                : (ch >= 'a' && ch <= 'f') ? ch - 'a' + 10
                : (ch >= 'A' && ch <= 'F') ? ch - 'A' + 10
                                           : -1;
        if (d < 0) return -1;
        n = n * 16 + d;
      }
      return n;
    };
    int r = hex(1), g = hex(3), b = hex(5), a = s.size() == 9 ? hex(7) : 255;
    if (r < 0 || g < 0 || b < 0 || a < 0) return "expected a colour #rrggbb or #rrggbbaa";
    v = {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
    return "";
  }
  if (!j.is_array() || (j.size() != 3 && j.size() != 4)) return "expected a colour [r, g, b, a] in 0..255";
  float c[4] = {0, 0, 0, 255};
  for (std::size_t i = 0; i < j.size(); i++) {
    if (!j[i].is_number()) return "expected a colour [r, g, b, a] in 0..255";
    c[i] = j[i].get<float>();
  }
  v = {c[0] / 255.f, c[1] / 255.f, c[2] / 255.f, c[3] / 255.f};
  return "";
}
std::string loadValue(Vec2& v, const nlohmann::json& j, const Resolver&) {
  if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return "expected [x, y]";
  v = {j[0].get<float>(), j[1].get<float>()};
  return "";
}
std::string loadValue(ObjectRef& v, const nlohmann::json& j, const Resolver& r) {
  if (!j.is_string()) return "expected an object id";
  GameObject* o = r.object(j.get<std::string>());
  if (!o) return "no object with id '" + j.get<std::string>() + "'";
  v.id = o->id();
  return "";
}
std::string loadValue(std::vector<std::string>& v, const nlohmann::json& j, const Resolver&) {
  if (!j.is_array()) return "expected a list of strings";
  v.clear();
  for (auto& e : j) {
    if (!e.is_string()) return "expected a list of strings";
    v.push_back(e.get<std::string>());
  }
  return "";
}
std::string loadValue(std::vector<ObjectRef>& v, const nlohmann::json& j, const Resolver& r) {
  if (!j.is_array()) return "expected a list of object ids";
  v.clear();
  for (auto& e : j) {
    ObjectRef one;
    std::string err = loadValue(one, e, r);
    if (!err.empty()) return err;
    v.push_back(one);
  }
  return "";
}
std::string loadComponentRef(std::uint32_t& id, const nlohmann::json& j, const Resolver& r,
                             Component* (*pick)(GameObject&)) {
  if (!j.is_string()) return "expected an object id";
  GameObject* o = r.object(j.get<std::string>());
  if (!o) return "no object with id '" + j.get<std::string>() + "'";
  Component* c = pick(*o);
  if (!c) return "object '" + j.get<std::string>() + "' has no component of the type this field needs";
  id = c->id();
  return "";
}

}  // namespace eng
