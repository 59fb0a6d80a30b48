// The scene tree: objects (activity, parents, placement, components) and
// the scene (creation, copies of templates, hooks, destruction).
// Sections: GameObject, Scene.
#include "scene.h"

#include <algorithm>

#include "layout.h"
#include "registry.h"

namespace eng {

// Nothing is copied here, so a clone starts with id_ 0, no type and awoken_ false;
// registerComponent then gives it its own id, and awakeSubtree runs its awake hook.
Component::Component(const Component&) {}

// Valid only once registerComponent has set object_. Before that, as in a component's constructor,
// object_ is 0, which names no object, and the assert fires.
GameObject& Component::gameObject() const {
  GameObject* o = scene().object(object_);
  assert(o && "component without an object");
  return *o;
}

// ---- GameObject ----

bool GameObject::activeInHierarchy() const {
  for (const GameObject* o = this; o; o = o->parent()) {
    if (!o->active_) return false;
    if (o->id_ == scene().prefabRoot()->id_) return false;  // templates never run
  }
  return true;
}

// Under a hidden ancestor only the flag changes; the awake hooks wait until that ancestor is
// shown, when awakeSubtree comes down to here.
void GameObject::setActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  scene().treeVersion++;
  if (active && activeInHierarchy()) scene().awakeSubtree(this);
}

Component* GameObject::own(TypeKey key) const {
  for (auto& c : components_)
    if (c && c->type_ && typeIs(*c->type_, key)) return c.get();
  return nullptr;
}

// A hidden child is skipped with its whole subtree, but this object's own active flag is not
// looked at.
Component* GameObject::firstInChildren(TypeKey key) const {
  if (Component* c = own(key)) return c;
  for (auto id : children_) {
    GameObject* ch = scene().object(id);
    if (!ch || !ch->active_) continue;
    if (Component* c = ch->firstInChildren(key)) return c;
  }
  return nullptr;
}

GameObject* GameObject::parent() const { return parent_ ? scene().object(parent_) : nullptr; }

GameObject* GameObject::child(std::size_t index) const {
  return index < children_.size() ? scene().object(children_[index]) : nullptr;
}

int GameObject::siblingIndex() const {
  GameObject* p = parent();
  if (!p) return 0;
  auto it = std::find(p->children_.begin(), p->children_.end(), id_);
  return int(it - p->children_.begin());
}

GameObject* GameObject::findChild(std::string_view name) const {
  for (auto id : children_) {
    GameObject* c = scene().object(id);
    if (c && c->name_ == name) return c;
  }
  return nullptr;
}

// `p` must lie outside this object's subtree, because walks such as activeInHierarchy and
// worldMatrix end only at an object without a parent.
void GameObject::setParent(GameObject* p) {
  assert(p && p != this);
  if (GameObject* old = parent()) {
    auto& v = old->children_;
    // Removed before it is added again, so passing the current parent moves the object to the end
    // of the list instead of listing it twice.
    v.erase(std::remove(v.begin(), v.end(), id_), v.end());
  }
  parent_ = p->id_;
  p->children_.push_back(id_);
  scene().treeVersion++;
  if (activeInHierarchy()) scene().awakeSubtree(this);
}

void GameObject::setAsLastSibling() {
  GameObject* p = parent();
  if (!p) return;
  auto& v = p->children_;
  v.erase(std::remove(v.begin(), v.end(), id_), v.end());
  v.push_back(id_);
  scene().treeVersion++;
}

// Resolved from the canvas downwards on each call and not cached, so a change to an ancestor's box
// or to canvasSize shows at once.
Vec2 GameObject::rectSize() const {
  if (!parent()) return scene().canvasSize;  // the root (and the templates' root) is the canvas
  return layoutBox(rect_, parent()->rectSize()).size;
}

Matrix GameObject::worldMatrix() const {
  GameObject* p = parent();
  if (!p) return Matrix{};  // the root is the canvas
  return p->worldMatrix() * boxMatrix(rect_, layoutBox(rect_, p->rectSize()));
}

Vec2 GameObject::worldPosition() const {
  Vec2 s = rectSize();
  // The local origin is the top-left corner: a 100 by 40 box with pivot (0.5, 0.5) maps the point
  // (50, 20).
  return worldMatrix().apply({s.x * rect_.pivot.x, s.y * rect_.pivot.y});
}

void GameObject::setWorldPosition(Vec2 target) {
  Vec2 delta = target - worldPosition();
  GameObject* p = parent();
  Matrix parentM = p ? p->worldMatrix() : Matrix{};
  Matrix inv = parentM.inverse();
  // `pos` is measured in the parent's space, so the canvas offset is taken back through the
  // parent's scale and rotation. Its translation is left out because delta is a difference: under
  // a parent scaled by 2, a move of 10 on the canvas adds 5 to `pos`.
  Vec2 local = inv.applyLinear(delta);
  rect_.pos = rect_.pos + local;
}

Component* GameObject::add(std::unique_ptr<Component> c, const TypeInfo& type) {
  Component* raw = c.get();
  components_.push_back(std::move(c));
  scene().registerComponent(raw, this, type);
  // On an active object the awake hook has run by the time add returns; Scene::attach is the
  // variant without hooks.
  if (activeInHierarchy()) scene().awakeSubtree(this);
  return raw;
}

// ---- Scene ----

Scene::Scene(FirstIds first) : first_(first) {
  // Id 0 always means "none": ids below the first ones are never handed out.
  assert(first_.object > 0 && first_.component > 0);
  // Built by hand because create() falls back on root(), which must already exist.
  auto root = std::make_unique<GameObject>();
  root->name_ = "(root)";
  root->id_ = rootId_ = first_.object;
  objects_.push_back(std::move(root));
  auto prefabs = std::make_unique<GameObject>();
  prefabs->name_ = "(templates)";
  // The templates' root has no parent and is not listed under the root, so find and
  // activeComponents, which start at the root, don't reach it.
  prefabs->id_ = prefabsId_ = first_.object + 1;
  prefabs->active_ = false;
  objects_.push_back(std::move(prefabs));
}

Scene::~Scene() = default;

GameObject* Scene::create(std::string name, GameObject* parent) {
  auto o = std::make_unique<GameObject>();
  o->name_ = std::move(name);
  // The id must match the slot pushed next: with first_.object 1 and the two roots in place, the
  // size is 2 and the new object gets id 3.
  o->id_ = first_.object + std::uint32_t(objects_.size());
  GameObject* raw = o.get();
  objects_.push_back(std::move(o));
  GameObject* p = parent ? parent : &root();
  raw->parent_ = p->id_;
  p->children_.push_back(raw->id_);
  treeVersion++;
  return raw;
}

GameObject* Scene::createPrefab(std::string name) { return create(std::move(name), prefabRoot()); }

static GameObject* findIn(const GameObject& o, std::string_view name) {
  for (std::size_t i = 0; i < o.childCount(); i++) {
    GameObject* c = o.child(i);
    if (!c || !c->activeSelf()) continue;
    // Tested before going deeper, so a parent wins over a descendant of the same name.
    if (c->name() == name) return c;
    if (GameObject* f = findIn(*c, name)) return f;
  }
  return nullptr;
}

GameObject* Scene::find(std::string_view name) const { return findIn(root(), name); }

// components_ holds plain pointers while the owner's list keeps the component alive; `type` is
// kept by address and must outlive it.
void Scene::registerComponent(Component* c, GameObject* owner, const TypeInfo& type) {
  c->id_ = first_.component + std::uint32_t(components_.size());
  c->object_ = owner->id_;
  c->type_ = &type;
  components_.push_back(c);
  treeVersion++;
}

Component* Scene::attach(GameObject* owner, std::unique_ptr<Component> c, const TypeInfo& type) {
  Component* raw = c.get();
  owner->components_.push_back(std::move(c));
  registerComponent(raw, owner, type);
  return raw;
}

GameObject* Scene::copyTree(const GameObject& src, GameObject* parent, IdMap& objMap, IdMap& compMap) {
  GameObject* dst = create(src.name_, parent);
  dst->active_ = src.active_;
  dst->rect_ = src.rect_;
  // Recorded before the children are visited: the front entry holds the copy's top id, the lowest
  // one this copy made. If object 5 is copied into itself as 9, its child list now includes 9, and
  // 9 < 9 fails, so it is skipped.
  objMap.push_back({src.id_, dst->id_});
  for (auto& c : src.components_) {
    auto copy = c->type_->clone(*c);
    Component* raw = copy.get();
    dst->components_.push_back(std::move(copy));
    registerComponent(raw, dst, *c->type_);
    compMap.push_back({c->id_, raw->id_});
  }
  for (auto id : src.children_) {
    GameObject* ch = object(id);
    // Objects made by this copy are left out: an object copied into its own
    // subtree is copied as it was, not again and again.
    if (ch && id < objMap.front().second) copyTree(*ch, dst, objMap, compMap);
  }
  return dst;
}

GameObject* Scene::instantiate(const GameObject& original, GameObject* parent) {
  IdMap objMap, compMap;
  GameObject* copy = copyTree(original, parent ? parent : &root(), objMap, compMap);
  // Remapping waits for the whole tree, since a field may refer to an object or component copied
  // later, and comes before awake so that hooks see the final references.
  for (auto [from, to] : compMap) {
    Component* c = component(to);
    for (auto& [name, field] : c->type_->fields) field.remap(field.in(*c), objMap, compMap);
  }
  if (copy->activeInHierarchy()) awakeSubtree(copy);
  return copy;
}

// Only this object's own flag is checked, so callers make sure first that its ancestors are
// active.
void Scene::awakeSubtree(GameObject* o) {
  if (!o->active_) return;
  // Children are listed first so that a hook which changes the tree does not
  // shift what is visited.
  std::vector<std::uint32_t> kids = o->children_;
  // Ids rather than iterators, because a hook may add components and so reallocate the list being
  // walked.
  std::vector<std::uint32_t> comps;
  for (auto& c : o->components_) comps.push_back(c->id_);
  for (auto id : comps) {
    Component* c = component(id);
    if (c && !c->awoken_) {
      // Set before the call: a hook that adds a component or shows an object can lead back here,
      // and awake must not run twice.
      c->awoken_ = true;
      c->awake();
    }
  }
  for (auto id : kids)
    if (GameObject* ch = object(id)) awakeSubtree(ch);
}

static void collectFrom(const Scene& s, const GameObject& o, std::vector<std::uint32_t>& out) {
  if (!o.activeSelf()) return;
  for (auto& c : o.components()) out.push_back(c->id());
  for (std::size_t i = 0; i < o.childCount(); i++)
    if (GameObject* ch = o.child(i)) collectFrom(s, *ch, out);
}

void Scene::collectActive(std::vector<std::uint32_t>& out) const {
  const auto& active = activeComponents();
  out.insert(out.end(), active.begin(), active.end());
}

const std::vector<std::uint32_t>& Scene::activeComponents() const {
  // Both versions start at 0, so the flag is what forces the first build. The returned list is
  // rewritten by the first call after a tree change; collectActive gives callers a copy of their
  // own.
  if (!activeValid_ || activeVersion_ != treeVersion) {
    active_.clear();
    collectFrom(*this, root(), active_);
    activeVersion_ = treeVersion;
    activeValid_ = true;
  }
  return active_;
}

void Scene::destroy(GameObject* o) {
  if (!o) return;
  pendingDestroy_.push_back(o->id_);
}

// Must run while the subtree still exists, as it reads the component and child lists to empty the
// slots.
void Scene::unregister(GameObject* o) {
  for (auto& c : o->components_) components_[c->id_ - first_.component] = nullptr;
  for (auto id : o->children_)
    if (GameObject* ch = object(id)) unregister(ch);
}

void Scene::flushDestroyed() {
  std::vector<std::uint32_t> ids;
  // Swapped out so that a destroy() called during the flush is queued for the next one and doesn't
  // disturb this loop.
  ids.swap(pendingDestroy_);
  for (auto id : ids) {
    GameObject* o = object(id);
    if (!o) continue;  // destroyed twice, or with a parent already gone
    if (GameObject* p = o->parent()) {
      auto& v = p->children_;
      v.erase(std::remove(v.begin(), v.end(), id), v.end());
    }
    unregister(o);
    // Free the whole subtree; the slots stay so that ids are never reused.
    std::vector<std::uint32_t> stack{id};
    while (!stack.empty()) {
      auto cur = stack.back();
      stack.pop_back();
      GameObject* x = object(cur);
      if (!x) continue;
      // The children are queued before the reset below, which frees the list that names them.
      for (auto c : x->children_) stack.push_back(c);
      objects_[cur - first_.object].reset();
    }
    treeVersion++;
  }
}

}  // namespace eng
