// The scene: a tree of named objects, each with a placement box (RectTransform)
// and components. Objects and components live in the scene and are referred
// to by handles: ids that are never reused, not even by the next scene of the
// same engine, so a handle to something destroyed or to an older scene reads
// as empty instead of dangling.
//
// Contents: handles (ObjectRef, Ref<T>), RectTransform, Component,
// GameObject, Scene, then the inline template parts.
#pragma once

#include <cassert>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "math.h"

namespace eng {

class GameObject;
class Component;
class Scene;
struct TypeInfo;

// A C++ type's key in the registry, without RTTI: the address of a variable
// of its own (writable, so that no linker folds two of them into one).
using TypeKey = const void*;
template <class T>
struct TypeKeyOf {
  static inline char key = 0;
};
template <class T>
TypeKey typeKey() {
  return &TypeKeyOf<T>::key;
}
// True when a component of registered type `type` is a T: T itself or a type
// registered as inheriting from it.
bool typeIs(const TypeInfo& type, TypeKey t);

Scene& scene();  // the scene of the running engine

// A handle to an object (ObjectRef) or to a component of type T (Ref<T>).
// A component handle whose id names a component of another type is a
// programmer's mistake: it asserts in debug builds and reads empty otherwise.
template <class T>
struct Ref {
  std::uint32_t id = 0;
  T* get() const;
  T* operator->() const {
    T* p = get();
    assert(p && "dangling or empty handle");
    return p;
  }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref&) const = default;
};
using ObjectRef = Ref<GameObject>;

// Placement box in canvas coordinates (y grows downwards). The anchors are fractions of the parent rectangle, the pivot
// a fraction of this one; `pos` is the offset of the pivot from the anchor reference point.
struct RectTransform {
  Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 size{100, 100};  // size added to the anchor box (size delta)
  Vec2 pos{0, 0};       // anchored position
  Vec3 scale{1, 1, 1};
  Vec3 rotation{0, 0, 0};  // degrees; only z turns a 2D picture
};

class Component {
 public:
  Component() = default;
  Component(const Component&);  // copies data, never identity
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  // Hooks, called by the engine. All awake hooks of a loaded scene run before
  // any start hook; start runs once before the component's first update.
  virtual void awake() {}
  virtual void start() {}
  virtual void update() {}

  GameObject& gameObject() const;
  std::uint32_t id() const { return id_; }
  const TypeInfo& type() const { return *type_; }
  bool awoken() const { return awoken_; }
  bool started() const { return started_; }

  template <class T>
  Ref<T> ref() const {
    assert(is<T>() && "a handle of the wrong type");
    return Ref<T>{id_};
  }
  // Whether this is a T, by its registered type (T or a type inheriting it).
  template <class T>
  bool is() const;

 private:
  friend class Scene;
  friend class Engine;
  friend class GameObject;
  std::uint32_t id_ = 0;
  std::uint32_t object_ = 0;
  const TypeInfo* type_ = nullptr;
  bool awoken_ = false, started_ = false;
};

class GameObject {
 public:
  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  ObjectRef ref() const { return {id_}; }
  std::uint32_t id() const { return id_; }

  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  void setActive(bool active);

  RectTransform& rect() { return rect_; }
  const RectTransform& rect() const { return rect_; }

  GameObject* parent() const;
  std::size_t childCount() const { return children_.size(); }
  GameObject* child(std::size_t index) const;
  int siblingIndex() const;
  GameObject* findChild(std::string_view name) const;  // direct child, active or not
  void setParent(GameObject* parent);                  // keeps the local placement
  void setAsLastSibling();

  // World position of the pivot, in canvas coordinates.
  Vec2 worldPosition() const;
  void setWorldPosition(Vec2 p);
  Matrix worldMatrix() const;  // local rectangle (origin top-left) to canvas
  Vec2 rectSize() const;       // resolved width and height

  template <class T>
  T* get() const;  // own component of type T
  template <class T>
  T* getInChildren() const;  // own first, then active descendants, depth first
  template <class T>
  std::vector<T*> getAllInChildren() const;  // same order, all of them
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  Component* add(std::unique_ptr<Component> c, const TypeInfo& type);

 private:
  friend class Scene;
  std::string name_;
  std::uint32_t id_ = 0;
  std::uint32_t parent_ = 0;
  std::vector<std::uint32_t> children_;
  bool active_ = true;
  RectTransform rect_;
  std::vector<std::unique_ptr<Component>> components_;
  // The first component of the type with `key`, in getInChildren's order:
  // one function for every type rather than a copy of the walk for each.
  Component* firstInChildren(TypeKey key) const;
  Component* own(TypeKey key) const;  // the same among its own components
  template <class T>
  void collect(std::vector<T*>& out) const;
};

// The first ids a scene hands out. A scene that replaces another starts
// where the old one ended, so that no handle of one scene ever names
// something in the next.
struct FirstIds {
  std::uint32_t object = 1, component = 1;
};

class Scene {
 public:
  explicit Scene(FirstIds first = {});
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  GameObject* object(std::uint32_t id) const {
    return id - first_.object < objects_.size() ? objects_[id - first_.object].get() : nullptr;
  }
  Component* component(std::uint32_t id) const {
    return id - first_.component < components_.size() ? components_[id - first_.component] : nullptr;
  }
  // Where the ids of a scene that replaces this one start.
  FirstIds nextIds() const {
    return {first_.object + std::uint32_t(objects_.size()), first_.component + std::uint32_t(components_.size())};
  }

  GameObject& root() const { return *object(rootId_); }
  GameObject* create(std::string name, GameObject* parent);
  // Active object by name, depth first in child order.
  GameObject* find(std::string_view name) const;
  // Copies `original` with its components, bindings and children under
  // `parent`, keeping its local placement. References inside the copied
  // subtree are pointed at the copies; the copies get their hooks.
  GameObject* instantiate(const GameObject& original, GameObject* parent);
  // Carried out at the end of the frame: until then the object lives on
  // (found, updated, drawn); then its slot and its components' are emptied,
  // so every handle to them reads empty.
  void destroy(GameObject* object);
  void flushDestroyed();

  // Objects kept outside the tree, only to be copied (row templates).
  GameObject* createPrefab(std::string name);
  GameObject* prefabRoot() const { return object(prefabsId_); }

  void registerComponent(Component* c, GameObject* owner, const TypeInfo& type);
  // Adds a component without running its hooks (the scene loader awakes
  // everything at once when the whole scene is built).
  Component* attach(GameObject* owner, std::unique_ptr<Component> c, const TypeInfo& type);
  // Runs awake on every component of the subtree that is active and not yet awoken.
  void awakeSubtree(GameObject* object);
  void collectActive(std::vector<std::uint32_t>& out) const;  // component ids, tree order
  // The same list, kept until the tree changes.
  const std::vector<std::uint32_t>& activeComponents() const;

  Vec2 canvasSize{360, 640};
  // Bumped on every structural change: objects made, moved, shown, hidden or
  // destroyed, components added.
  std::uint64_t treeVersion = 0;

 private:
  friend class GameObject;
  FirstIds first_;
  std::vector<std::unique_ptr<GameObject>> objects_;  // by id - first_.object
  std::vector<Component*> components_;                // by id - first_.component
  std::vector<std::uint32_t> pendingDestroy_;
  std::uint32_t rootId_ = 0, prefabsId_ = 0;
  mutable std::vector<std::uint32_t> active_;
  mutable std::uint64_t activeVersion_ = 0;
  mutable bool activeValid_ = false;
  void unregister(GameObject* object);
  GameObject* copyTree(const GameObject& src, GameObject* parent,
                       std::vector<std::pair<std::uint32_t, std::uint32_t>>& objMap,
                       std::vector<std::pair<std::uint32_t, std::uint32_t>>& compMap);
};

// The component as a T, or null when it is not one (or is null).
template <class T>
T* as(Component* c);

// ---- inline template parts ----

template <class T>
bool Component::is() const {
  if constexpr (std::is_same_v<T, Component>) return true;
  bool yes = type_ && typeIs(*type_, typeKey<T>());
#if defined(__cpp_rtti) || defined(__GXX_RTTI)
  // Where the build has RTTI, the registry's answer must be the language's.
  assert(yes == (dynamic_cast<const T*>(this) != nullptr) && "a component registered under the wrong type");
#endif
  return yes;
}

template <class T>
T* as(Component* c) {
  return c && c->is<T>() ? static_cast<T*>(c) : nullptr;
}

template <class T>
T* Ref<T>::get() const {
  if constexpr (std::is_same_v<T, GameObject>) {
    return scene().object(id);  // a destroyed object's slot is empty
  } else {
    Component* c = scene().component(id);
    T* t = as<T>(c);
    assert((t || !c) && "a handle of the wrong type");
    return t;
  }
}

template <class T>
T* GameObject::get() const {
  return as<T>(own(typeKey<T>()));
}

template <class T>
void GameObject::collect(std::vector<T*>& out) const {
  for (auto& c : components_)
    if (auto* t = as<T>(c.get())) out.push_back(t);
  for (auto id : children_) {
    GameObject* ch = scene().object(id);
    if (ch && ch->active_) ch->collect(out);
  }
}

template <class T>
T* GameObject::getInChildren() const {
  return as<T>(firstInChildren(typeKey<T>()));
}

template <class T>
std::vector<T*> GameObject::getAllInChildren() const {
  std::vector<T*> out;
  collect(out);
  return out;
}

}  // namespace eng
