// The type table, and the loaders of the field kinds a scene file can set.
// Sections: types, value loaders.
#include "registry.h"

#include "json.h"

namespace eng {

// ---- types ----

bool TypeInfo::isA(const std::string& typeName) const {
  if (name == typeName) return true;
  for (auto& b : bases)
    if (b == typeName) return true;
  return false;
}

// Compares C++ type keys, where isA compares registered names; both cover the bases because
// inherit flattens them into this type's lists.
bool typeIs(const TypeInfo& type, TypeKey t) {
  for (auto k : type.keys)
    if (k == t) return true;
  return false;
}

[[gnu::noinline]] void TypeInfo::addField(const char* name, FieldInfo f) { fields[name] = f; }
[[gnu::noinline]] void TypeInfo::addHandler(const char* name, Handler h) { handlers[name] = h; }

// Copies the base's entries over any of the same name, so a type that replaces a base field or
// handler must add its own after this call. The base's own bases come along too, which spares
// lookups a walk up the chain; the base must therefore be complete by now.
void TypeInfo::inherit(const TypeInfo& b) {
  for (auto& [k, f] : b.fields) fields[k] = f;
  for (auto& [k, h] : b.handlers) handlers[k] = h;
  bases.push_back(b.name);
  for (auto& n : b.bases) bases.push_back(n);
  keys.insert(keys.end(), b.keys.begin(), b.keys.end());
}

Registry& Registry::instance() {
  static Registry r;
  return r;
}

// Returns the existing entry when the name is known. Entries are held by pointer, so the addresses
// kept in byKey_ and in each TypeBuilder stay valid as the table grows.
TypeInfo& Registry::add(const std::string& name) {
  auto& slot = types_[name];
  if (!slot) {
    slot = std::make_unique<TypeInfo>();
    slot->name = name;
  }
  return *slot;
}

[[gnu::noinline]] TypeInfo& Registry::add(const char* name, TypeKey key, std::unique_ptr<Component> (*create)(),
                                          std::unique_ptr<Component> (*clone)(const Component&)) {
  TypeInfo& t = add(std::string(name));
  t.create = create;
  t.clone = clone;
  // Assigned rather than appended: registering again starts from the type's own key, and inherit
  // then adds the base keys anew.
  t.keys = {key};
  if (!of(key)) byKey_.push_back({key, &t});  // types are registered again by each engine
  return t;
}

const TypeInfo* Registry::of(TypeKey key) const {
  for (auto& [k, t] : byKey_)
    if (k == key) return t;
  return nullptr;
}

const TypeInfo* Registry::find(const std::string& name) const {
  auto it = types_.find(name);
  return it == types_.end() ? nullptr : it->second.get();
}

// An id outside the table, such as a reference to an object that was not copied, keeps pointing at
// its original target.
std::uint32_t remapId(std::uint32_t id, const IdMap& map) {
  for (auto& [from, to] : map)
    if (from == id) return to;
  return id;
}

// ---- value loaders ----

std::string loadValue(std::string& v, const Json& j, const Resolver&) {
  if (!j.IsString()) return "expected a string";
  v = str(j);
  return "";
}
std::string loadValue(float& v, const Json& j, const Resolver&) {
  if (!j.IsNumber()) return "expected a number";
  v = j.GetFloat();
  return "";
}
std::string loadValue(int& v, const Json& j, const Resolver&) {
  // A number written with a fraction, even 2.0, is refused, as is one outside the range of int.
  if (!j.IsInt()) return "expected a whole number";
  v = j.GetInt();
  return "";
}
std::string loadValue(bool& v, const Json& j, const Resolver&) {
  if (!j.IsBool()) return "expected true or false";
  v = j.GetBool();
  return "";
}
// Colours are written as [r, g, b] or [r, g, b, a] in 0..255, or "#rrggbb[aa]".
std::string loadValue(Color& v, const Json& j, const Resolver&) {
  if (j.IsString()) {
    std::string s = str(j);
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return "expected a colour #rrggbb or #rrggbbaa";
    // Reads two hex digits at i, or gives -1, which no valid pair can produce. "#ff8000" yields
    // 255, 128 and 0, with alpha 255 for want of a fourth pair.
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
  if (!j.IsArray() || (j.Size() != 3 && j.Size() != 4)) return "expected a colour [r, g, b, a] in 0..255";
  // Alpha starts at 255, so a list of three is opaque. Numbers are divided as given, without
  // clamping to 0..255.
  float c[4] = {0, 0, 0, 255};
  for (rapidjson::SizeType i = 0; i < j.Size(); i++) {
    if (!j[i].IsNumber()) return "expected a colour [r, g, b, a] in 0..255";
    c[i] = j[i].GetFloat();
  }
  v = {c[0] / 255.f, c[1] / 255.f, c[2] / 255.f, c[3] / 255.f};
  return "";
}
std::string loadValue(Vec2& v, const Json& j, const Resolver&) {
  if (!j.IsArray() || j.Size() != 2 || !j[0].IsNumber() || !j[1].IsNumber()) return "expected [x, y]";
  v = {j[0].GetFloat(), j[1].GetFloat()};
  return "";
}
// Stores the object's runtime id, not the scene file's string, so the object must already be known
// to the resolver.
std::string loadValue(ObjectRef& v, const Json& j, const Resolver& r) {
  if (!j.IsString()) return "expected an object id";
  GameObject* o = r.object(str(j));
  if (!o) return "no object with id '" + str(j) + "'";
  v.id = o->id();
  return "";
}
std::string loadValue(std::vector<std::string>& v, const Json& j, const Resolver&) {
  if (!j.IsArray()) return "expected a list of strings";
  // Cleared before the elements are checked: after an error the list holds those read so far, not
  // its former content.
  v.clear();
  for (auto& e : j.GetArray()) {
    if (!e.IsString()) return "expected a list of strings";
    v.push_back(str(e));
  }
  return "";
}
std::string loadValue(std::vector<ObjectRef>& v, const Json& j, const Resolver& r) {
  if (!j.IsArray()) return "expected a list of object ids";
  v.clear();
  for (auto& e : j.GetArray()) {
    ObjectRef one;
    std::string err = loadValue(one, e, r);
    if (!err.empty()) return err;
    v.push_back(one);
  }
  return "";
}
// Shared by the Ref<T> loaders: pick carries the one typed step, finding the component on the
// named object, and a reference keeps that component's id rather than its object's.
std::string loadComponentRef(std::uint32_t& id, const Json& j, const Resolver& r, Component* (*pick)(GameObject&)) {
  if (!j.IsString()) return "expected an object id";
  GameObject* o = r.object(str(j));
  if (!o) return "no object with id '" + str(j) + "'";
  Component* c = pick(*o);
  if (!c) return "object '" + str(j) + "' has no component of the type this field needs";
  id = c->id();
  return "";
}

}  // namespace eng
