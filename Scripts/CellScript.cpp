#include "Scripts/CellScript.h"

#include "Scripts/ReturnJSON.h"
#include "Scripts/Screens.h"
#include "platform/engine/engine.h"
#include "platform/engine/json.h"
#include "platform/engine/registry.h"

namespace {

constexpr std::size_t kMaxRows = 10;

// A button name as a row number: decimal digits only.
std::optional<int> parseNumber(const std::string& s) {
  int v = 0;
  if (s.empty() || s[0] == '-' || !eng::wholeNumber(s, v)) return std::nullopt;
  return v;
}

}  // namespace

eng::Text* CellScript::nameText(eng::ObjectRef row) {
  auto* o = row.get();
  if (!o) return nullptr;
  auto texts = o->getAllInChildren<eng::Text>();
  return texts.size() > 1 ? texts[1] : nullptr;
}

void CellScript::start() {
  std::string best = ReturnJSON::getTranslationForKey("best");
  if (auto* t = txt_bestExperience.get()) t->text = best;
  nameOfPlayer = ReturnJSON::getTranslationForKey("home-player");
  // Once a tab: not again when the page comes back in it.
  if (!screens || screens->launchAlertDue()) eng::device().alert("", ReturnJSON::getTranslationForKey("disclaimer"));
  objects = {};
  addPlayerStart();
  addPlayerStart();
}

void CellScript::update() {
  eng::GameObject* sel = eng::engine().selected();
  lastPressedButton = sel ? sel->ref() : eng::ObjectRef{};
  if (eng::device().keyboardVisible() && keyboard)
    if (auto* t = nameText(editableCell)) t->text = eng::device().keyboardText(*keyboard);
}

bool CellScript::addRow() {
  if (objects.size() > kMaxRows - 1) {
    eng::device().alert(ReturnJSON::getTranslationForKey("alert_sorry"),
                        ReturnJSON::getTranslationForKey("alert_max_players"));
    return false;
  }
  auto* templ = cell.get();
  if (!templ) return false;
  // A row holding a roster of its own (the list itself, say) would add rows
  // when it starts, and its rows would too, without end.
  if (!templ->getAllInChildren<CellScript>().empty()) {
    eng::log("the row template holds a player list; no row added");
    return false;
  }
  eng::GameObject* row = eng::scene().instantiate(*templ, &gameObject());
  row->rect().pos = {0, 0};
  row->rect().rotation = {0, 0, 0};

  std::string n = eng::decimal(objects.size() + 1);
  auto buttons = row->getAllInChildren<eng::Button>();
  if (buttons.size() > 0) {
    buttons[0]->gameObject().setName(n);
    buttons[0]->addListener(*this, "removePlayer");
  }
  if (buttons.size() > 1) {
    buttons[1]->gameObject().setName(n);
    buttons[1]->addListener(*this, "editPlayerName");
  }
  objects.push_back(row->ref());
  eng::log(eng::decimal(objects.size()));
  if (auto* b = buttonCell.get()) b->setAsLastSibling();
  editableCell = row->ref();
  return true;
}

void CellScript::clearPlaceholder(eng::ObjectRef row) {
  auto* o = row.get();
  auto* p = o ? o->findChild("Placeholder") : nullptr;
  if (auto* t = p ? p->get<eng::Text>() : nullptr) t->text = "";
}

void CellScript::addPlayerStart() {
  if (!addRow()) return;
  clearPlaceholder(editableCell);
  eng::after(*this, 0.05f, [this] { DoSomething(); });
}

void CellScript::ceva() {
  if (!addRow()) return;
  keyboard = eng::device().keyboardOpen("");
  eng::device().keyboardSetText(*keyboard, "");
  clearPlaceholder(editableCell);
  eng::after(*this, 0.05f, [this] { DoSomething(); });
}

int CellScript::pressedRow() const {
  auto* b = lastPressedButton.get();
  if (!b) return -1;
  auto r = parseNumber(b->name());
  if (!r || *r < 1 || std::size_t(*r) > objects.size()) return -1;
  return *r - 1;
}

void CellScript::editPlayerName() {
  eng::log("Edit");
  int i = pressedRow();
  if (i < 0) return;
  editableCell = objects[std::size_t(i)];
  clearPlaceholder(editableCell);
  keyboard = eng::device().keyboardOpen("");
  auto* t = nameText(editableCell);
  eng::device().keyboardSetText(*keyboard, t ? t->text : "");
}

void CellScript::removePlayer() {
  int i = pressedRow();
  if (i < 0) return;
  eng::ObjectRef removed = objects[std::size_t(i)];
  objects.erase(objects.begin() + i);
  // The row is the container's child at index i; it goes at the end of the
  // frame. Destroying it through its own handle stays right even if another
  // removal is still pending in the same frame.
  eng::scene().destroy(removed.get());
  for (std::size_t k = std::size_t(i); k < objects.size(); k++) {
    auto* row = objects[k].get();
    if (!row) continue;
    for (auto* b : row->getAllInChildren<eng::Button>())
      if (auto n = parseNumber(b->gameObject().name())) b->gameObject().setName(eng::decimal(*n - 1));
  }
}

void CellScript::StartButton() {
  eng::log("objects count = " + eng::decimal(objects.size()));
  eng::log(eng::decimal(objects.size()));
  std::vector<std::string> names;
  for (auto& row : objects)
    if (auto* t = nameText(row); t && !t->text.empty()) names.push_back(t->text);
  if (auto* g = gs.get()) {
    g->playersName = std::move(names);
    g->playersCount = int(objects.size());
  }
}

eng::ObjectRef CellScript::rowBeingEdited() const {
  if (!keyboard || !eng::device().keyboardVisible() || !eng::device().keyboardIsCurrent(*keyboard)) return {};
  return editableCell;
}

void CellScript::DoSomething() {
  auto* parent = gameObject().parent();
  if (auto* view = parent ? parent->get<eng::ScrollView>() : nullptr) view->setVerticalNormalizedPosition(0);
}

void registerCellScript() {
  eng::TypeBuilder<CellScript>("CellScript")
      .field<&CellScript::cell>("cell")
      .field<&CellScript::buttonCell>("buttonCell")
      .field<&CellScript::objects>("objects")
      .field<&CellScript::gs>("gs")
      .field<&CellScript::screens>("screens")
      .field<&CellScript::txt_bestExperience>("txt_bestExperience")
      .handler<&CellScript::addPlayerStart>("addPlayerStart")
      .handler<&CellScript::ceva>("ceva")
      .handler<&CellScript::editPlayerName>("editPlayerName")
      .handler<&CellScript::removePlayer>("removePlayer")
      .handler<&CellScript::StartButton>("StartButton");
}
