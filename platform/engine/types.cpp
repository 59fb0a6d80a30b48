// The engine's own component types by name: how a scene file writes their
// named values (alignments, fits) and click bindings, and the registration
// of every engine type, so that a scene file can name them.
// Sections: named values and bindings, registration.
#include "types.h"

#include "json.h"
#include "physics.h"
#include "registry.h"
#include "widgets.h"

namespace eng {

// ---- named values and bindings ----

namespace {

const char* const kHAlign[] = {"left", "center", "right"};
const char* const kVAlign[] = {"top", "middle", "bottom"};
const char* const kFit[] = {"contain", "cover", "stretch"};

template <class E, std::size_t N>
std::string loadName(E& v, const Json& j, const char* const (&names)[N]) {
  if (!j.IsString()) return "expected a string";
  std::string given = str(j);
  std::string all;
  for (std::size_t i = 0; i < N; i++) {
    if (given == names[i]) {
      v = E(i);
      return "";
    }
    all += (i ? ", " : "") + std::string(names[i]);
  }
  return "'" + given + "' is not one of " + all;
}

}  // namespace

const char* nameOf(HAlign a) { return kHAlign[int(a)]; }
const char* nameOf(VAlign a) { return kVAlign[int(a)]; }
const char* nameOf(ImageFit f) { return kFit[int(f)]; }

std::string loadValue(HAlign& v, const Json& j, const Resolver&) { return loadName(v, j, kHAlign); }
std::string loadValue(VAlign& v, const Json& j, const Resolver&) { return loadName(v, j, kVAlign); }
std::string loadValue(ImageFit& v, const Json& j, const Resolver&) { return loadName(v, j, kFit); }

std::string loadValue(std::vector<Binding>& onClick, const Json& j, const Resolver& r) {
  if (!j.IsArray()) return "expected a list of {target, component, handler}";
  onClick.clear();
  for (auto& e : j.GetArray()) {
    if (!e.IsObject()) return "expected a list of {target, component, handler}";
    const Json *t = member(e, "target"), *k = member(e, "component"), *h = member(e, "handler");
    if (!t || !k || !h || !t->IsString() || !k->IsString() || !h->IsString())
      return "a binding needs the strings target, component and handler";
    GameObject* target = r.object(str(*t));
    if (!target) return "binding target '" + str(*t) + "' is not an object id";
    const TypeInfo* type = Registry::instance().find(str(*k));
    if (!type) return "binding names the unknown component type '" + str(*k) + "'";
    Component* found = nullptr;
    for (auto& comp : target->components())
      if (comp->type().isA(type->name)) found = comp.get();
    if (!found) return "binding target '" + str(*t) + "' has no " + type->name;
    if (!found->type().handlers.count(str(*h))) return type->name + " has no handler '" + str(*h) + "'";
    onClick.push_back({found->id(), str(*h)});
  }
  return "";
}
void remapValue(std::vector<Binding>& onClick, const IdMap&, const IdMap& components) {
  for (auto& b : onClick) b.component = remapId(b.component, components);
}

// ---- registration ----

void registerEngineTypes() {
  if (Registry::instance().find("Text")) return;
  TypeBuilder<Text>("Text")
      .field<&Text::text>("text")
      .field<&Text::fontSize>("fontSize")
      .field<&Text::color>("color")
      .field<&Text::align>("align")
      .field<&Text::valign>("valign")
      .field<&Text::bold>("bold")
      .field<&Text::richText>("richText")
      .field<&Text::fit>("fit")
      .field<&Text::enabled>("enabled")
      .field<&Text::raycast>("raycast")
      .field<&Text::role>("role");
  TypeBuilder<Image>("Image")
      .field<&Image::color>("color")
      .field<&Image::sprite>("sprite")
      .field<&Image::fit>("fit")
      .field<&Image::radius>("radius")
      .field<&Image::raycast>("raycast")
      .field<&Image::enabled>("enabled");
  TypeBuilder<Selectable>("Selectable")
      .field<&Selectable::interactable>("interactable")
      .field<&Selectable::label>("label");
  TypeBuilder<Button>("Button").inherit<Selectable>().field<&Button::onClick>("onClick");
  TypeBuilder<InputField>("InputField")
      .inherit<Selectable>()
      .field<&InputField::text>("text")
      .field<&InputField::textComponent>("textComponent")
      .field<&InputField::placeholder>("placeholder")
      .field<&InputField::maxLength>("maxLength");
  TypeBuilder<PanelGroup>("PanelGroup")
      .field<&PanelGroup::alpha>("alpha")
      .field<&PanelGroup::blocksInput>("blocksInput");
  TypeBuilder<ScrollView>("ScrollView")
      .field<&ScrollView::content>("content")
      .field<&ScrollView::vertical>("vertical")
      .field<&ScrollView::horizontal>("horizontal")
      .field<&ScrollView::paging>("paging");
  TypeBuilder<VerticalLayout>("VerticalLayout")
      .field<&VerticalLayout::spacing>("spacing")
      .field<&VerticalLayout::paddingTop>("paddingTop")
      .field<&VerticalLayout::paddingBottom>("paddingBottom");
  TypeBuilder<PageLayout>("PageLayout");
  TypeBuilder<Rigidbody2D>("Rigidbody2D")
      .field<&Rigidbody2D::angularDrag>("angularDrag")
      .field<&Rigidbody2D::sleepAngularVelocity>("sleepAngularVelocity")
      .field<&Rigidbody2D::timeToSleep>("timeToSleep");
}

}  // namespace eng
