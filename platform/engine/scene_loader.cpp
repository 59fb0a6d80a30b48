// Builds the scene from its JSON description (data/scene.json):
//   {"canvas": [w, h], "objects": [object...], "templates": [object...]}
//   object: {"name", "id"?, "active"?, "rect"?, "components"?: [{"type", fields...}], "children"?}
//   rect:   {"anchorMin", "anchorMax", "pivot", "size", "pos": [x, y], "scale": [x, y], "rotation": deg}
//           or {"fill": [left, top, right, bottom]} to stretch over the parent with insets.
// Fields are the ones each component type registers; references name object ids.
// Any mistake stops the load with one message naming the object and field;
// so do objects nested more than 64 levels deep.
//
// Sections: reading objects, placements and fields (Loader); the build in
// steps (SceneBuild, Engine::beginScene and loadStep). The file's outline is
// found by scene_outline.cpp.
#include <map>
#include <memory>

#include "engine_internal.h"
#include "json.h"
#include "registry.h"
#include "scene_outline.h"

namespace eng {

// ---- reading objects, placements and fields (Loader) ----

namespace {

// Deeper trees are refused: every walk of the tree recurses, and no screen
// needs more than a dozen levels.
constexpr int kMaxDepth = 64;

struct Loader {
  Scene& scene;
  std::map<std::string, GameObject*> ids;
  struct Pending {
    Component* component;
    // Points into a document held by SceneBuild::docs, which must stay alive until fields() has
    // run.
    const Json* desc;
    std::string where;
  };
  std::vector<Pending> pending;
  std::string error;

  // Keeps only the first message, since later ones may merely follow from it. Returns false so
  // that callers can fail and return in one statement.
  bool fail(const std::string& msg) {
    if (error.empty()) error = msg;
    return false;
  }

  // An absent key succeeds and leaves out as it was, so earlier values stand.
  bool vec2(const Json& r, const char* key, Vec2& out, const std::string& where) {
    const Json* it = member(r, key);
    if (!it) return true;
    if (!it->IsArray() || it->Size() != 2 || !(*it)[0].IsNumber() || !(*it)[1].IsNumber())
      return fail(where + ": rect." + key + " must be [x, y]");
    out = {(*it)[0].GetFloat(), (*it)[1].GetFloat()};
    return true;
  }

  bool rect(const Json& r, RectTransform& t, const std::string& where) {
    if (!r.IsObject()) return fail(where + ": rect must be an object");
    static const char* known[] = {"anchorMin", "anchorMax", "pivot", "size", "pos", "scale", "rotation", "fill"};
    for (auto* m : members(r)) {
      bool ok = false;
      for (auto* n : known) ok = ok || view(m->name) == n;
      if (!ok) return fail(where + ": rect has the unknown field '" + str(m->name) + "'");
    }
    // Anchors span the whole parent, so size is what to add to the parent's size and pos is the
    // shift of the centre. Example: [10, 20, 30, 40] gives size (-40, -60) and pos (-10, -10); in
    // a parent 400 wide the width is 360, running from 10 to 370.
    if (const Json* f = member(r, "fill")) {
      if (!f->IsArray() || f->Size() != 4) return fail(where + ": rect.fill must be [left, top, right, bottom]");
      float in[4];
      for (rapidjson::SizeType i = 0; i < 4; i++) {
        if (!(*f)[i].IsNumber()) return fail(where + ": rect.fill must be numbers");
        in[i] = (*f)[i].GetFloat();
      }
      t.anchorMin = {0, 0};
      t.anchorMax = {1, 1};
      t.pivot = {0.5f, 0.5f};
      t.size = {-(in[0] + in[2]), -(in[1] + in[3])};
      t.pos = {(in[0] - in[2]) / 2, (in[1] - in[3]) / 2};
    }
    // Read after fill, so a key given beside it replaces the value fill worked out.
    if (!vec2(r, "anchorMin", t.anchorMin, where) || !vec2(r, "anchorMax", t.anchorMax, where) ||
        !vec2(r, "pivot", t.pivot, where) || !vec2(r, "size", t.size, where) || !vec2(r, "pos", t.pos, where))
      return false;
    // The presence check matters: vec2 also succeeds on an absent key, and the transform's own
    // scale would then be overwritten with an unread value.
    if (member(r, "scale")) {
      Vec2 sc;
      if (!vec2(r, "scale", sc, where)) return false;
      t.scale = {sc.x, sc.y, 1};
    }
    if (const Json* ro = member(r, "rotation")) {
      if (!ro->IsNumber()) return fail(where + ": rect.rotation must be a number");
      t.rotation.z = ro->GetFloat();
    }
    return true;
  }

  bool object(const Json& desc, GameObject* parent, const std::string& path, bool isTemplate, int depth = 1) {
    if (!desc.IsObject()) return fail(path + ": an object must be a JSON object");
    if (depth > kMaxDepth) return fail(path + ": objects nest deeper than " + eng::decimal(kMaxDepth) + " levels");
    const Json* nameValue = member(desc, "name");
    if (!nameValue || !nameValue->IsString()) return fail(path + ": an object needs a \"name\" string");
    std::string name = str(*nameValue);
    std::string where = path.empty() ? name : path + "/" + name;
    for (auto* m : members(desc)) {
      std::string_view k = view(m->name);
      if (k != "name" && k != "id" && k != "active" && k != "rect" && k != "components" && k != "children")
        return fail("object '" + where + "': unknown field '" + str(m->name) + "'");
    }
    GameObject* o = isTemplate && !parent ? scene.createPrefab(name) : scene.create(name, parent);
    if (const Json* id = member(desc, "id")) {
      if (!id->IsString()) return fail("object '" + where + "': id must be a string");
      if (ids.count(str(*id))) return fail("object '" + where + "': the id '" + str(*id) + "' is used twice");
      ids[str(*id)] = o;
      where += " (id " + str(*id) + ")";
    }
    if (const Json* a = member(desc, "active")) {
      if (!a->IsBool()) return fail("object '" + where + "': active must be true or false");
      o->setActive(a->GetBool());
    }
    if (const Json* r = member(desc, "rect"))
      if (!rect(*r, o->rect(), "object '" + where + "'")) return false;
    if (const Json* cs = member(desc, "components")) {
      if (!cs->IsArray()) return fail("object '" + where + "': components must be a list");
      for (auto& c : cs->GetArray()) {
        const Json* type = member(c, "type");
        if (!type || !type->IsString()) return fail("object '" + where + "': each component needs a \"type\"");
        const TypeInfo* t = Registry::instance().find(str(*type));
        if (!t) return fail("object '" + where + "': unknown component type '" + str(*type) + "'");
        Component* comp = scene.attach(o, t->create(), *t);
        pending.push_back({comp, &c, "object '" + where + "', component " + t->name});
      }
    }
    if (const Json* ch = member(desc, "children")) {
      if (!ch->IsArray()) return fail("object '" + where + "': children must be a list");
      for (auto& c : ch->GetArray())
        if (!object(c, o, path.empty() ? name : path + "/" + name, isTemplate, depth + 1)) return false;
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
      for (auto* m : members(*p.desc)) {
        std::string key = str(m->name);
        if (key == "type") continue;
        auto f = t.fields.find(key);
        if (f == t.fields.end()) return fail(p.where + ": unknown field '" + key + "'");
        std::string err = f->second.load(f->second.in(*p.component), m->value, r);
        if (!err.empty()) return fail(p.where + ", field '" + key + "': " + err);
      }
    }
    return true;
  }
};

}  // namespace

// ---- the build in steps (SceneBuild, Engine::beginScene and loadStep) ----

// A scene being built: the file's parts, parsed one per step and kept until
// the fields (which point into them) are read.
struct SceneBuild {
  std::string text;
  Outline parts;
  bool whole = false;                          // the outline failed: the whole text is parsed at once
  std::vector<std::unique_ptr<JsonDoc>> docs;  // each where it was made: the fields point into them
  struct Item {
    bool isTemplate;
    Span span;
  };
  std::vector<Item> items;
  std::size_t next = 0;
  // Stages run in this order; BuildObjects is skipped when there are no items, and an error jumps
  // to Done.
  enum Stage { ReadOutline, BuildObjects, ReadFields, RunAwake, Done } stage = ReadOutline;
  std::unique_ptr<Loader> loader;
  std::string error;
};

// Defined here because SceneBuild, which build owns, is a complete type only in this file.
EngineInternals::EngineInternals() = default;
EngineInternals::~EngineInternals() = default;

// Runs all the steps in one call, awake included. Returns an empty string on success.
std::string Engine::loadScene(const std::string& text) {
  beginScene(text);
  while (loadStep()) {
  }
  return loadError();
}

void Engine::beginScene(std::string text) {
  // A scene must already exist: its nextIds() is read before the new scene replaces it.
  scene_ = std::make_unique<Scene>(scene_->nextIds());
  in_->bodiesValid = false;
  in_->renderer.reset();
  scheduler_.clear();  // their owners are gone with the old scene
  services_.clearPending();
  resetInput();
  in_->build.reset(new SceneBuild);
  in_->build->text = std::move(text);
  // The loader holds a reference to this very scene, so it must not be used once scene_ is
  // replaced.
  in_->build->loader = std::make_unique<Loader>(Loader{*scene_, {}, {}, {}});
}

// The message stays readable after the load ends, until the next beginScene.
const std::string& Engine::loadError() const {
  static const std::string none;
  return in_->build ? in_->build->error : none;
}

bool Engine::loadStep() {
  if (!in_->build || in_->build->stage == SceneBuild::Done) return false;
  SceneBuild& b = *in_->build;
  Loader& l = *b.loader;
  auto parse = [&](Span sp) -> const Json* {
    JsonDoc& doc = *b.docs.emplace_back(std::make_unique<JsonDoc>());
    std::size_t at = 0;
    if (!parseJson(doc, std::string_view(b.text).substr(sp.begin, sp.end - sp.begin), &at)) {
      l.fail("the scene file is not valid JSON at byte " + eng::decimal(sp.begin + at));
      return nullptr;
    }
    return &doc;
  };

  switch (b.stage) {
    case SceneBuild::ReadOutline: {
      const Json* doc = nullptr;
      if (!outline(b.text, b.parts)) {
        // Parsed whole, for the message or in case the outline missed a form.
        b.whole = true;
        doc = parse({0, b.text.size()});
        if (doc && !doc->IsObject()) l.fail("the scene file must hold one JSON object");
      }
      std::vector<std::string> keys;
      if (doc && doc->IsObject())
        for (auto* m : members(*doc)) keys.push_back(str(m->name));
      if (!b.whole)
        for (auto& [k, v] : b.parts.values) keys.push_back(k);
      for (auto& k : keys)
        if (k != "canvas" && k != "objects" && k != "templates")
          l.fail("the scene file has the unknown field '" + k + "'");
      if (!l.error.empty()) break;
      const Json* canvas = nullptr;
      if (b.whole) {
        canvas = member(*doc, "canvas");
      } else if (auto c = b.parts.values.find("canvas"); c != b.parts.values.end()) {
        canvas = parse(c->second);
      }
      if (canvas && canvas->IsArray() && canvas->Size() == 2 && (*canvas)[0].IsNumber() && (*canvas)[1].IsNumber())
        scene_->canvasSize = {(*canvas)[0].GetFloat(), (*canvas)[1].GetFloat()};
      // Templates first: the objects may copy them.
      for (const char* key : {"templates", "objects"}) {
        bool templ = key[0] == 't';
        const Json* list = nullptr;
        if (b.whole) {
          list = member(*doc, key);
        } else if (auto it = b.parts.values.find(key); it != b.parts.values.end()) {
          if (b.text[it->second.begin] == '[') {
            for (Span sp : b.parts.lists[key]) b.items.push_back({templ, sp});
            continue;
          }
          list = parse(it->second);
        }
        if (!list) continue;
        if (!list->IsArray()) {
          l.fail(std::string("\"") + key + "\" must be a list");
          break;
        }
        // Already parsed: built in this step.
        for (auto& o : list->GetArray())
          if (!l.object(o, nullptr, "", templ)) break;
        if (!l.error.empty()) break;
      }
      b.stage = b.items.empty() ? SceneBuild::ReadFields : SceneBuild::BuildObjects;
      break;
    }
    case SceneBuild::BuildObjects:
      if (const Json* o = parse(b.items[b.next].span)) l.object(*o, nullptr, "", b.items[b.next].isTemplate);
      if (++b.next == b.items.size()) b.stage = SceneBuild::ReadFields;
      break;
    case SceneBuild::ReadFields:
      l.fields();
      // What the fields pointed into is no longer needed.
      b.docs.clear();
      b.text = std::string();
      b.stage = SceneBuild::RunAwake;
      break;
    case SceneBuild::RunAwake:
      b.stage = SceneBuild::Done;
      scene_->awakeSubtree(&scene_->root());
      return false;
    case SceneBuild::Done: return false;
  }
  if (!l.error.empty()) {
    b.error = l.error;
    Vec2 size = scene_->canvasSize;
    scene_ = std::make_unique<Scene>(scene_->nextIds());
    scene_->canvasSize = size;
    b.stage = SceneBuild::Done;
    b.docs.clear();
    return false;
  }
  return true;
}

}  // namespace eng
