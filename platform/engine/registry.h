// Component types by name. Each type declares how it is created and copied,
// the fields a scene file may set on it (values and references) and the
// handlers that click bindings may call. The scene loader and the copy of a
// template use this table; game code only registers its types.
//
// Contents: field and type descriptions, the Registry, the value loaders and
// id remapping of each field kind, TypeBuilder.
#pragma once

#include <rapidjson/fwd.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "scene.h"

namespace eng {

using Json = rapidjson::Value;
using IdMap = std::vector<std::pair<std::uint32_t, std::uint32_t>>;  // old id -> new id

// Looks up scene-file ids while fields are loaded.
struct Resolver {
  std::function<GameObject*(const std::string&)> object;
};

// A field: where its member is in the component, and the loader and id
// remapping of its kind of value, which every field of the kind shares.
// Plain function pointers rather than std::function: a lambda wrapped in
// std::function brings its long mangled type name into the web build.
struct FieldInfo {
  std::ptrdiff_t offset = 0;  // from the component's start
  // Returns "" on success, else what is wrong with the value.
  std::string (*load)(void* member, const Json&, const Resolver&) = nullptr;
  void (*remap)(void* member, const IdMap& objects, const IdMap& components) = nullptr;
  void* in(Component& c) const { return reinterpret_cast<char*>(&c) + offset; }
};

using Handler = void (*)(Component&);

struct TypeInfo {
  std::string name;
  std::unique_ptr<Component> (*create)() = nullptr;
  std::unique_ptr<Component> (*clone)(const Component&) = nullptr;
  std::map<std::string, FieldInfo> fields;
  std::map<std::string, Handler> handlers;
  std::vector<std::string> bases;  // names of registered base types
  std::vector<TypeKey> keys;       // its own C++ type's, then its bases'
  bool isA(const std::string& typeName) const;
  // Out of line, so that each registration is one call in the web build.
  void addField(const char* name, FieldInfo f);
  void addHandler(const char* name, Handler h);
  void inherit(const TypeInfo& base);
};

class Registry {
 public:
  static Registry& instance();
  TypeInfo& add(const std::string& name);
  // A C++ type under `name`: how to create and copy one, and its key.
  TypeInfo& add(const char* name, TypeKey key, std::unique_ptr<Component> (*create)(),
                std::unique_ptr<Component> (*clone)(const Component&));
  const TypeInfo* find(const std::string& name) const;
  template <class C>
  const TypeInfo* of() const {
    return of(typeKey<C>());
  }
  const TypeInfo* of(TypeKey key) const;

 private:
  std::map<std::string, std::unique_ptr<TypeInfo>> types_;
  std::vector<std::pair<TypeKey, TypeInfo*>> byKey_;  // a few dozen, only read while registering
};

// Finds an id in a remapping table; returns the id unchanged when absent.
std::uint32_t remapId(std::uint32_t id, const IdMap& map);

// Value loaders for the field kinds a scene file can set.
std::string loadValue(std::string& v, const Json& j, const Resolver&);
std::string loadValue(float& v, const Json& j, const Resolver&);
std::string loadValue(int& v, const Json& j, const Resolver&);
std::string loadValue(bool& v, const Json& j, const Resolver&);
std::string loadValue(Color& v, const Json& j, const Resolver&);
std::string loadValue(Vec2& v, const Json& j, const Resolver&);
std::string loadValue(ObjectRef& v, const Json& j, const Resolver&);
std::string loadValue(std::vector<std::string>& v, const Json& j, const Resolver&);
std::string loadValue(std::vector<ObjectRef>& v, const Json& j, const Resolver&);
std::string loadComponentRef(std::uint32_t& id, const Json& j, const Resolver&, Component* (*pick)(GameObject&));

template <class V>
void remapValue(V&, const IdMap&, const IdMap&) {}
inline void remapValue(ObjectRef& v, const IdMap& o, const IdMap&) { v.id = remapId(v.id, o); }
inline void remapValue(std::vector<ObjectRef>& v, const IdMap& o, const IdMap&) {
  for (auto& r : v) r.id = remapId(r.id, o);
}
template <class T>
void remapValue(Ref<T>& v, const IdMap&, const IdMap& c) {
  v.id = remapId(v.id, c);
}
template <class T>
void remapValue(std::vector<Ref<T>>& v, const IdMap&, const IdMap& c) {
  for (auto& r : v) r.id = remapId(r.id, c);
}

template <class T>
std::string loadValue(Ref<T>& v, const Json& j, const Resolver& r) {
  return loadComponentRef(v.id, j, r, [](GameObject& o) -> Component* { return o.get<T>(); });
}
template <class T>
std::string loadValue(std::vector<Ref<T>>& v, const Json& j, const Resolver& r);

template <class V>
std::string loadMember(void* member, const Json& j, const Resolver& r) {
  return loadValue(*static_cast<V*>(member), j, r);
}
template <class V>
void remapMember(void* member, const IdMap& objects, const IdMap& components) {
  remapValue(*static_cast<V*>(member), objects, components);
}

// A data member's place in its component. The Itanium C++ ABI, which every
// compiler of ours follows, holds a pointer to data member as that offset:
// the fields then need one loader per kind of value rather than one per
// field (115 functions in the wasm).
template <class V, class C>
std::ptrdiff_t memberOffset(V C::*member) {
  V Component::*in = static_cast<V Component::*>(member);
  static_assert(sizeof in == sizeof(std::ptrdiff_t));
  std::ptrdiff_t offset;
  std::memcpy(&offset, &in, sizeof offset);
  return offset;
}

template <class C>
class TypeBuilder {
 public:
  explicit TypeBuilder(const char* name)
      : t_(Registry::instance().add(
            name, typeKey<C>(), []() -> std::unique_ptr<Component> { return std::make_unique<C>(); },
            [](const Component& src) -> std::unique_ptr<Component> {
              return std::make_unique<C>(static_cast<const C&>(src));
            })) {}
  // Takes over the fields and handlers of an already registered base type.
  template <class B>
  TypeBuilder& inherit() {
    const TypeInfo* b = Registry::instance().of<B>();
    assert(b && "register the base type first");
    t_.inherit(*b);
    return *this;
  }
  // handler<&C::Method>("Method"): a method a click binding may call.
  template <auto Method>
  TypeBuilder& handler(const char* name) {
    t_.addHandler(name, [](Component& c) { (static_cast<C&>(c).*Method)(); });
    return *this;
  }
  // field<&C::member>("member"): a member a scene file may set.
  template <auto Member>
  TypeBuilder& field(const char* name) {
    using V = std::remove_reference_t<decltype(std::declval<C&>().*Member)>;
    t_.addField(name, {memberOffset(Member), loadMember<V>, remapMember<V>});
    return *this;
  }

 private:
  TypeInfo& t_;
};

}  // namespace eng
