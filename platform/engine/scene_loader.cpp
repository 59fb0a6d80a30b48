// Builds the scene from its JSON description (data/scene.json):
//   {"canvas": [w, h], "objects": [object...], "templates": [object...]}
//   object: {"name", "id"?, "active"?, "rect"?, "components"?: [{"type", fields...}], "children"?}
//   rect:   {"anchorMin", "anchorMax", "pivot", "size", "pos": [x, y], "scale": [x, y], "rotation": deg}
//           or {"fill": [left, top, right, bottom]} to stretch over the parent with insets.
// Fields are the ones each component type registers; references name object ids.
// Any mistake stops the load with one message naming the object and field.
#include <nlohmann/json.hpp>

#include "engine.h"
#include "registry.h"
#include "render.h"

namespace eng {

namespace {

struct Loader {
  Scene& scene;
  std::map<std::string, GameObject*> ids;
  struct Pending {
    Component* component;
    const nlohmann::json* spec;
    std::string where;
  };
  std::vector<Pending> pending;
  std::string error;

  bool fail(const std::string& msg) {
    if (error.empty()) error = msg;
    return false;
  }

  bool vec2(const nlohmann::json& r, const char* key, Vec2& out, const std::string& where) {
    auto it = r.find(key);
    if (it == r.end()) return true;
    if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number())
      return fail(where + ": rect." + key + " must be [x, y]");
    out = {(*it)[0].get<float>(), (*it)[1].get<float>()};
    return true;
  }

  bool rect(const nlohmann::json& r, RectTransform& t, const std::string& where) {
    if (!r.is_object()) return fail(where + ": rect must be an object");
    static const char* known[] = {"anchorMin", "anchorMax", "pivot", "size", "pos", "scale", "rotation", "fill"};
    for (auto& [k, v] : r.items()) {
      bool ok = false;
      for (auto* n : known) ok = ok || k == n;
      if (!ok) return fail(where + ": rect has the unknown field '" + k + "'");
    }
    if (auto f = r.find("fill"); f != r.end()) {
      if (!f->is_array() || f->size() != 4) return fail(where + ": rect.fill must be [left, top, right, bottom]");
      float in[4];
      for (int i = 0; i < 4; i++) {
        if (!(*f)[i].is_number()) return fail(where + ": rect.fill must be numbers");
        in[i] = (*f)[i].get<float>();
      }
      t.anchorMin = {0, 0};
      t.anchorMax = {1, 1};
      t.pivot = {0.5f, 0.5f};
      t.size = {-(in[0] + in[2]), -(in[1] + in[3])};
      t.pos = {(in[0] - in[2]) / 2, (in[1] - in[3]) / 2};
    }
    if (!vec2(r, "anchorMin", t.anchorMin, where) || !vec2(r, "anchorMax", t.anchorMax, where) ||
        !vec2(r, "pivot", t.pivot, where) || !vec2(r, "size", t.size, where) || !vec2(r, "pos", t.pos, where))
      return false;
    if (auto s = r.find("scale"); s != r.end()) {
      Vec2 sc;
      if (!vec2(r, "scale", sc, where)) return false;
      t.scale = {sc.x, sc.y, 1};
    }
    if (auto ro = r.find("rotation"); ro != r.end()) {
      if (!ro->is_number()) return fail(where + ": rect.rotation must be a number");
      t.rotation.z = ro->get<float>();
    }
    return true;
  }

  bool object(const nlohmann::json& spec, GameObject* parent, const std::string& path, bool isTemplate) {
    if (!spec.is_object()) return fail(path + ": an object must be a JSON object");
    auto name = spec.find("name");
    if (name == spec.end() || !name->is_string()) return fail(path + ": an object needs a \"name\" string");
    std::string where = path.empty() ? name->get<std::string>() : path + "/" + name->get<std::string>();
    for (auto& [k, v] : spec.items())
      if (k != "name" && k != "id" && k != "active" && k != "rect" && k != "components" && k != "children")
        return fail("object '" + where + "': unknown field '" + k + "'");
    GameObject* o = isTemplate && !parent ? scene.createPrefab(name->get<std::string>())
                                          : scene.create(name->get<std::string>(), parent);
    if (auto id = spec.find("id"); id != spec.end()) {
      if (!id->is_string()) return fail("object '" + where + "': id must be a string");
      if (ids.count(id->get<std::string>()))
        return fail("object '" + where + "': the id '" + id->get<std::string>() + "' is used twice");
      ids[id->get<std::string>()] = o;
      where += " (id " + id->get<std::string>() + ")";
    }
    if (auto a = spec.find("active"); a != spec.end()) {
      if (!a->is_boolean()) return fail("object '" + where + "': active must be true or false");
      o->setActive(a->get<bool>());
    }
    if (auto r = spec.find("rect"); r != spec.end())
      if (!rect(*r, o->rect(), "object '" + where + "'")) return false;
    if (auto cs = spec.find("components"); cs != spec.end()) {
      if (!cs->is_array()) return fail("object '" + where + "': components must be a list");
      for (auto& c : *cs) {
        auto type = c.is_object() ? c.find("type") : c.end();
        if (!c.is_object() || type == c.end() || !type->is_string())
          return fail("object '" + where + "': each component needs a \"type\"");
        const TypeInfo* t = Registry::instance().find(type->get<std::string>());
        if (!t) return fail("object '" + where + "': unknown component type '" + type->get<std::string>() + "'");
        Component* comp = scene.attach(o, t->create(), *t);
        pending.push_back({comp, &c, "object '" + where + "', component " + t->name});
      }
    }
    if (auto ch = spec.find("children"); ch != spec.end()) {
      if (!ch->is_array()) return fail("object '" + where + "': children must be a list");
      for (auto& c : *ch)
        if (!object(c, o, path.empty() ? name->get<std::string>() : path + "/" + name->get<std::string>(), isTemplate))
          return false;
    }
    return true;
  }

  bool fields() {
    Resolver r{[this](const std::string& id) -> GameObject* {
      auto it = ids.find(id);
      return it == ids.end() ? nullptr : it->second;
    }};
    for (auto& p : pending) {
      const TypeInfo& t = p.component->type();
      for (auto& [key, value] : p.spec->items()) {
        if (key == "type") continue;
        auto f = t.fields.find(key);
        if (f == t.fields.end()) return fail(p.where + ": unknown field '" + key + "'");
        std::string err = f->second.load(*p.component, value, r);
        if (!err.empty()) return fail(p.where + ", field '" + key + "': " + err);
      }
    }
    return true;
  }
};

}  // namespace

std::string Engine::loadScene(const std::string& text) {
  scene_ = std::make_unique<Scene>();
  bodiesValid_ = false;
  renderer_->reset();
  scheduler_.clear();  // the new scene's components take the old ones' ids
  services_.clearPending();
  resetInput();
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  std::string error;
  if (doc.is_discarded()) {
    error = "the scene file is not valid JSON";
  } else if (!doc.is_object()) {
    error = "the scene file must hold one JSON object";
  } else {
    Loader l{*scene_, {}, {}, {}};
    if (auto c = doc.find("canvas");
        c != doc.end() && c->is_array() && c->size() == 2 && (*c)[0].is_number() && (*c)[1].is_number())
      scene_->canvasSize = {(*c)[0].get<float>(), (*c)[1].get<float>()};
    for (auto& [k, v] : doc.items())
      if (k != "canvas" && k != "objects" && k != "templates")
        l.fail("the scene file has the unknown field '" + k + "'");
    auto list = [&](const char* key, bool templ) {
      auto it = doc.find(key);
      if (it == doc.end()) return;
      if (!it->is_array()) {
        l.fail(std::string("\"") + key + "\" must be a list");
        return;
      }
      for (auto& o : *it)
        if (!l.object(o, nullptr, "", templ)) return;
    };
    list("templates", true);
    if (l.error.empty()) list("objects", false);
    if (l.error.empty()) l.fields();
    error = l.error;
  }
  if (!error.empty()) {
    Vec2 size = scene_->canvasSize;
    scene_ = std::make_unique<Scene>();
    scene_->canvasSize = size;
    return error;
  }
  scene_->awakeSubtree(&scene_->root());
  return "";
}

}  // namespace eng
