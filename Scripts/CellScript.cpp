/*
 * Keeps the list of player rows: adds, renames, removes and restores them, holds each row's
 * switches and partner, and hands the names to the game in StartButton. objects has the rows in
 * player order, while switches_ is keyed by row id and so is unaffected by reordering. A row's
 * buttons carry its number, counted from 1, as their object name; pressedRow turns the selected
 * object's name back into an index, so renumber has to follow a removal or a move. While the
 * keyboard is visible, update copies its text into the name of editableCell.
 */
#include "Scripts/CellScript.h"

#include <algorithm>

#include "Scripts/FrenchNames.h"
#include "Scripts/ReturnJSON.h"
#include "Scripts/Screens.h"
#include "platform/engine/engine.h"
#include "platform/engine/json.h"
#include "platform/engine/registry.h"

namespace {

constexpr std::size_t kMaxRows = 10;
constexpr float kUndoSeconds = 5;

std::uint32_t g_roster = 0;  // the scene's roster, by id, for Enter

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
  // The name is the row's second Text in child order; a Text added before it in the template would
  // be taken for the name instead.
  return texts.size() > 1 ? texts[1] : nullptr;
}

// Kept as an id, not a pointer: Enter looks the component up again on each call and gives up when
// the lookup finds none.
void CellScript::awake() { g_roster = id(); }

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
  // True from 10 rows on: with 9 in the list, the tenth is still added.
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

  // Taken before the row joins objects, hence the + 1: with two rows present the new one is named
  // "3".
  std::string n = eng::decimal(objects.size() + 1);
  auto buttons = row->getAllInChildren<eng::Button>();
  // Matched to the row's buttons by child order, so the first removes, the second edits and the
  // third opens the settings. Further buttons get neither a number nor a listener.
  const char* handlers[] = {"removePlayer", "editPlayerName", "openSettings"};
  for (std::size_t b = 0; b < buttons.size() && b < 3; b++) {
    buttons[b]->gameObject().setName(n);
    buttons[b]->addListener(*this, handlers[b]);
  }
  objects.push_back(row->ref());
  eng::log(eng::decimal(objects.size()));
  if (auto* b = buttonCell.get()) b->setAsLastSibling();
  // addPlayerStart and ceva rely on this to reach the row just added.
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

// Adds a row and opens an empty keyboard for it. When addRow refuses, the return comes before the
// keyboard and editableCell change, so an edit in progress goes on.
void CellScript::ceva() {
  if (!addRow()) return;
  keyboard = eng::device().keyboardOpen("");
  eng::device().keyboardSetText(*keyboard, "");
  clearPlaceholder(editableCell);
  eng::after(*this, 0.05f, [this] { DoSomething(); });
}

// With three rows, a button named "3" gives index 2, while "0", "4" or a name that is no number
// gives -1.
int CellScript::pressedRow() const {
  auto* b = lastPressedButton.get();
  if (!b) return -1;
  auto r = parseNumber(b->name());
  if (!r || *r < 1 || std::size_t(*r) > objects.size()) return -1;
  return *r - 1;
}

int CellScript::rowIndex(eng::ObjectRef row) const {
  for (std::size_t i = 0; i < objects.size(); i++)
    if (objects[i] == row) return int(i);
  return -1;
}

void CellScript::editRow(eng::ObjectRef row) {
  if (rowIndex(row) < 0) return;
  editableCell = row;
  clearPlaceholder(editableCell);
  keyboard = eng::device().keyboardOpen("");
  auto* t = nameText(editableCell);
  // The keyboard must begin with the current name, because update copies its text over the row's
  // name and an empty one would wipe it.
  eng::device().keyboardSetText(*keyboard, t ? t->text : "");
}

void CellScript::editPlayerName() {
  eng::log("Edit");
  int i = pressedRow();
  if (i >= 0) editRow(objects[std::size_t(i)]);
}

bool CellScript::Enter() {
  auto* self = eng::as<CellScript>(eng::scene().component(g_roster));
  if (!self || !self->keyboard || !eng::device().keyboardIsCurrent(*self->keyboard)) return false;
  int i = self->rowIndex(self->editableCell);
  if (i < 0) return false;
  // What was typed since the last frame is the row's before it moves on.
  if (auto* t = nameText(self->editableCell)) t->text = eng::device().keyboardText(*self->keyboard);
  // With three rows, Enter on index 1 moves to index 2, and on index 2 it closes the keyboard.
  if (std::size_t(i) + 1 < self->objects.size()) {
    self->editRow(self->objects[std::size_t(i) + 1]);
  } else {
    // Dropping the handle stops update from copying keyboard text into the last row.
    self->keyboard.reset();
    eng::device().keyboardClose("StartButton");
  }
  return true;
}

void CellScript::renumber() {
  for (std::size_t k = 0; k < objects.size(); k++) {
    auto* row = objects[k].get();
    if (!row) continue;
    for (auto* b : row->getAllInChildren<eng::Button>())
      if (parseNumber(b->gameObject().name())) b->gameObject().setName(eng::decimal(k + 1));
  }
}

void CellScript::removePlayer() {
  int i = pressedRow();
  if (i < 0) return;
  eng::ObjectRef removed = objects[std::size_t(i)];
  auto* t = nameText(removed);
  // Must be read before the erasures below, since switchesOf gives defaults for a row that is no
  // longer listed.
  removed_ = Removed{t ? t->text : "", switchesOf(removed), i};
  switches_.erase(std::remove_if(switches_.begin(), switches_.end(), [&](auto& k) { return k.first == removed.id; }),
                  switches_.end());
  objects.erase(objects.begin() + i);
  // The row is the container's child at index i; it goes at the end of the
  // frame. Destroying it through its own handle stays right even if another
  // removal is still pending in the same frame.
  eng::scene().destroy(removed.get());
  renumber();

  const bool french = ReturnJSON::currentLanguage() == "fr";
  std::string line = removed_->name.empty() ? ReturnJSON::getTranslationForKey("roster_removed_empty")
                                            : fillName(ReturnJSON::getTranslationForKey("roster_removed"), "{name}",
                                                       removed_->name, french);
  if (auto* text = removedText.get()) text->text = line;
  showToast(true);
  // Each removal takes a new number, and a callback acts only if its own is still the latest. With
  // a second removal 3 seconds after the first, the first callback finds a newer number at 5
  // seconds, and the toast stays until 8.
  int shown = ++toastShown_;
  eng::after(*this, kUndoSeconds, [this, shown] {
    if (shown != toastShown_) return;
    removed_.reset();
    showToast(false);
  });
}

void CellScript::showToast(bool shown) {
  if (auto* g = removedToast.get()) {
    g->alpha = shown ? 1.0f : 0.0f;
    g->blocksInput = shown;
  }
}

void CellScript::undoRemove() {
  if (!removed_) return;
  Removed r = *removed_;
  // Cleared right after the copy, so a second press on undo does nothing; raising toastShown_ then
  // disarms the hide callback still waiting.
  removed_.reset();
  toastShown_++;
  showToast(false);
  if (!addRow()) return;
  eng::ObjectRef row = objects.back();
  clearPlaceholder(row);
  if (auto* t = nameText(row)) t->text = r.name;
  // Back in its place: the rows after it, then the add cell, go after it.
  int at = std::min(r.index, int(objects.size()) - 1);
  objects.pop_back();
  objects.insert(objects.begin() + at, row);
  for (std::size_t k = std::size_t(at) + 1; k < objects.size(); k++)
    if (auto* o = objects[k].get()) o->setAsLastSibling();
  if (auto* b = buttonCell.get()) b->setAsLastSibling();
  renumber();
  // Together again only if the partner has not found someone else meanwhile.
  if (r.switches.partner && switchesOf(r.switches.partner).partner) r.switches.partner = {};
  // The row is a new object, so the link has to be written afresh on both sides, which setSwitches
  // does.
  setSwitches(row, r.switches);
}

void CellScript::openSettings() {
  int i = pressedRow();
  if (i < 0) return;
  // Only records which row was asked for; nothing is opened here.
  settingsRequest_ = objects[std::size_t(i)];
}

const CellScript::RowSwitches* CellScript::kept(std::uint32_t row) const {
  for (auto& [id, s] : switches_)
    if (id == row) return &s;
  return nullptr;
}

// Unlike kept, this creates a default entry when there is none. Appending can move the vector's
// elements, so don't hold the returned reference across another keep call.
CellScript::RowSwitches& CellScript::keep(std::uint32_t row) {
  for (auto& [id, s] : switches_)
    if (id == row) return s;
  switches_.push_back({row, RowSwitches{}});
  return switches_.back().second;
}

CellScript::RowSwitches CellScript::switchesOf(eng::ObjectRef row) const {
  const RowSwitches* k = kept(row.id);
  if (!k || rowIndex(row) < 0) return {};
  RowSwitches s = *k;
  // A partner counts only while it is listed and names this row in return. If A names B but B
  // names C, A reads as having none. That is why removePlayer can leave the partner's own entry as
  // it is.
  if (s.partner) {
    const RowSwitches* back = kept(s.partner.id);
    if (rowIndex(s.partner) < 0 || !back || back->partner != row) s.partner = {};
  }
  return s;
}

void CellScript::setSwitches(eng::ObjectRef row, const RowSwitches& s) {
  if (rowIndex(row) < 0) return;
  RowSwitches next = s;
  // A row can't be its own partner, nor be linked to one that is not in the list.
  if (next.partner == row || rowIndex(next.partner) < 0) next.partner = {};
  // Let go whoever either of them was with.
  auto letGo = [this](eng::ObjectRef who, eng::ObjectRef stays) {
    eng::ObjectRef was = switchesOf(who).partner;
    if (was && was != stays) keep(was.id).partner = {};
  };
  // If A is with B and C with D, linking A to C clears the entries of B and D, then points C at A.
  // A's own entry is written last, because letGo still has to read its former partner.
  letGo(row, next.partner);
  if (next.partner) {
    letGo(next.partner, row);
    keep(next.partner.id).partner = row;
  }
  keep(row.id) = next;
}

// Partners are given as row indexes, so unnamed rows are included too; skipping one would shift
// the numbers after it.
std::vector<CellScript::KeptRow> CellScript::keptRows() const {
  std::vector<KeptRow> out;
  for (auto& row : objects) {
    auto* t = nameText(row);
    RowSwitches s = switchesOf(row);
    out.push_back({t ? t->text : "", s.alcohol, s.flirty, s.contact, rowIndex(s.partner)});
  }
  return out;
}

void CellScript::restoreRows(const std::vector<KeptRow>& rows) {
  while (objects.size() > rows.size()) {
    eng::scene().destroy(objects.back().get());
    objects.pop_back();
  }
  while (objects.size() < rows.size()) {
    std::size_t before = objects.size();
    addPlayerStart();
    // addRow can refuse, at the row limit or for want of a usable template, and without this check
    // the loop would never end. Either way objects ends up no longer than rows, which keeps
    // rows[i] below in range.
    if (objects.size() == before) break;
  }
  switches_.clear();
  for (std::size_t i = 0; i < objects.size(); i++) {
    if (auto* t = nameText(objects[i])) t->text = rows[i].name;
    RowSwitches s{rows[i].alcohol, rows[i].flirty, rows[i].contact, {}};
    int p = rows[i].partner;
    // A link is kept only when both rows name each other.
    if (p >= 0 && std::size_t(p) < objects.size() && std::size_t(p) != i && rows[std::size_t(p)].partner == int(i))
      s.partner = objects[std::size_t(p)];
    keep(objects[i].id) = s;
  }
}

void CellScript::StartButton() {
  eng::log("objects count = " + eng::decimal(objects.size()));
  eng::log(eng::decimal(objects.size()));
  std::vector<std::string> names;
  std::vector<eng::ObjectRef> named;
  for (auto& row : objects)
    if (auto* t = nameText(row); t && !t->text.empty()) {
      names.push_back(t->text);
      named.push_back(row);
    }
  // The switches beside the names; a partner whose row has no name is none.
  std::vector<PlayerSwitches> switches;
  for (auto& row : named) {
    RowSwitches s = switchesOf(row);
    int partner = -1;
    // The partner becomes a position among the named rows, to match playersName. With rows "Ana",
    // "" and "Léo", Léo is row 2 but player 1.
    for (std::size_t k = 0; k < named.size(); k++)
      if (s.partner && named[k] == s.partner) partner = int(k);
    switches.push_back({s.alcohol, s.flirty, s.contact, partner});
  }
  if (auto* g = gs.get()) {
    g->playersName = std::move(names);
    g->playersSwitches = std::move(switches);
    // Counts all rows, named or not: in that example it is 3, while playersName holds 2.
    g->playersCount = int(objects.size());
  }
}

// Gives an empty reference unless the keyboard on screen is the one this list opened.
eng::ObjectRef CellScript::rowBeingEdited() const {
  if (!keyboard || !eng::device().keyboardVisible() || !eng::device().keyboardIsCurrent(*keyboard)) return {};
  return editableCell;
}

void CellScript::DoSomething() {
  // The scroll view is looked for on the direct parent only; without one the call does nothing.
  auto* parent = gameObject().parent();
  if (auto* view = parent ? parent->get<eng::ScrollView>() : nullptr) view->setVerticalNormalizedPosition(0);
}

void registerCellScript() {
  // addRow refers to removePlayer, editPlayerName and openSettings by these strings, so a rename
  // has to be made in both places.
  eng::TypeBuilder<CellScript>("CellScript")
      .field<&CellScript::cell>("cell")
      .field<&CellScript::buttonCell>("buttonCell")
      .field<&CellScript::objects>("objects")
      .field<&CellScript::gs>("gs")
      .field<&CellScript::screens>("screens")
      .field<&CellScript::txt_bestExperience>("txt_bestExperience")
      .field<&CellScript::removedToast>("removedToast")
      .field<&CellScript::removedText>("removedText")
      .handler<&CellScript::addPlayerStart>("addPlayerStart")
      .handler<&CellScript::ceva>("ceva")
      .handler<&CellScript::editPlayerName>("editPlayerName")
      .handler<&CellScript::removePlayer>("removePlayer")
      .handler<&CellScript::openSettings>("openSettings")
      .handler<&CellScript::undoRemove>("undoRemove")
      .handler<&CellScript::StartButton>("StartButton");
}
