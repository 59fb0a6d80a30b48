/*
 * Edits one roster row at a time and keeps no copy of its switches: each switch handler reads them
 * from the roster, changes one, stores them and redraws. row_ is the shared state, set by open and
 * cleared by Close; while it is empty those handlers return early. The update hook takes up the
 * row the roster asks for, closes the sheet when its row is gone, and otherwise redraws it at each
 * call.
 */
#include "Scripts/PlayerSheet.h"

#include "Scripts/CellScript.h"
#include "Scripts/ReturnJSON.h"
#include "Scripts/RosterRows.h"
#include "platform/engine/registry.h"

void PlayerSheet::start() {
  auto t = ReturnJSON::getTranslationForKey;
  on_ = t("sheet_on");
  off_ = t("sheet_off");
  nobody_ = t("sheet_nobody");
  numbered_ = t("sheet_player_numbered");
  alcohol_ = t("sheet_alcohol");
  flirty_ = t("sheet_flirty");
  contact_ = t("sheet_contact");
  together_ = t("sheet_together");
  french_ = ReturnJSON::currentLanguage() == "fr";
  // Hides the panel whatever state the scene gave it. Nothing is open until the roster asks.
  Close();
}

void PlayerSheet::update() {
  // A request that comes while the sheet is open moves it straight to the new row.
  if (roster)
    if (eng::ObjectRef asked = roster->takeSettingsRequest()) open(asked);
  // A row removed under the sheet (or the whole roster rebuilt) closes it.
  if (row_ && (!roster || roster->rowIndex(row_) < 0)) Close();
  else if (row_) show();  // the names of the other rows may change
}

std::string PlayerSheet::nameOf(eng::ObjectRef row) const {
  auto* t = CellScript::nameText(row);
  if (t && !t->text.empty()) return t->text;
  // A row without a name goes by its place counted from 1, so index 2 passes 3; without a roster
  // the number is 0.
  return rowLabel(numbered_, "", roster ? roster->rowIndex(row) + 1 : 0, french_);
}

void PlayerSheet::open(eng::ObjectRef row) {
  // A row the roster does not hold is refused before anything changes, so a sheet already open
  // stays on its own row.
  if (!roster || roster->rowIndex(row) < 0) return;
  row_ = row;
  if (auto* p = panel.get()) {
    p->alpha = 1;
    p->blocksInput = true;
  }
  // Has to follow the setting of row_, as show returns at once without one.
  show();
}

void PlayerSheet::Close() {
  row_ = {};
  if (auto* p = panel.get()) {
    p->alpha = 0;
    p->blocksInput = false;
  }
}

void PlayerSheet::show() {
  if (!row_ || !roster) return;
  CellScript::RowSwitches s = roster->switchesOf(row_);
  if (auto* t = title.get()) t->text = nameOf(row_);
  // The visible label gets the bare value, the button's label the whole phrase. Either may be
  // unassigned without stopping the other. French takes a no-break space before the colon.
  auto state = [this](eng::Ref<eng::Button>& b, eng::Ref<eng::Text>& label, const std::string& what,
                      const std::string& value) {
    if (auto* l = label.get()) l->text = value;
    // Read as one: "Drinks alcohol: on".
    if (auto* button = b.get()) button->label = what + (french_ ? "\u00a0: " : ": ") + value;
  };
  state(alcoholButton, alcoholState, alcohol_, s.alcohol ? on_ : off_);
  state(flirtyButton, flirtyState, flirty_, s.flirty ? on_ : off_);
  state(contactButton, contactState, contact_, s.contact ? on_ : off_);
  state(togetherButton, togetherState, together_, s.partner ? nameOf(s.partner) : nobody_);
}

void PlayerSheet::ToggleAlcohol() {
  if (!row_ || !roster) return;
  // This is a copy: the change counts only once setSwitches has stored it, and show then reads it
  // back from the roster.
  auto s = roster->switchesOf(row_);
  s.alcohol = !s.alcohol;
  roster->setSwitches(row_, s);
  show();
}

void PlayerSheet::ToggleFlirty() {
  if (!row_ || !roster) return;
  auto s = roster->switchesOf(row_);
  s.flirty = !s.flirty;
  roster->setSwitches(row_, s);
  show();
}

void PlayerSheet::ToggleContact() {
  if (!row_ || !roster) return;
  auto s = roster->switchesOf(row_);
  s.contact = !s.contact;
  roster->setSwitches(row_, s);
  show();
}

void PlayerSheet::NextPartner() {
  if (!row_ || !roster) return;
  auto s = roster->switchesOf(row_);
  const auto& rows = roster->objects;
  // The row after the current partner (after nobody: the first), skipping this one.
  int from = s.partner ? roster->rowIndex(s.partner) + 1 : 0;
  // Cleared first, so running off the end of the rows leaves nobody. With rows A, B, C and B's
  // sheet open, nobody leads to A; from A the search starts at 1, skips B and finds C; from C it
  // starts at 3 and ends with nobody.
  s.partner = {};
  for (int k = from; k < int(rows.size()); k++)
    if (rows[std::size_t(k)] != row_) {
      s.partner = rows[std::size_t(k)];
      break;
    }
  roster->setSwitches(row_, s);
  show();
}

void registerPlayerSheet() {
  eng::TypeBuilder<PlayerSheet>("PlayerSheet")
      .field<&PlayerSheet::roster>("roster")
      .field<&PlayerSheet::panel>("panel")
      .field<&PlayerSheet::title>("title")
      .field<&PlayerSheet::alcoholButton>("alcoholButton")
      .field<&PlayerSheet::flirtyButton>("flirtyButton")
      .field<&PlayerSheet::contactButton>("contactButton")
      .field<&PlayerSheet::togetherButton>("togetherButton")
      .field<&PlayerSheet::alcoholState>("alcoholState")
      .field<&PlayerSheet::flirtyState>("flirtyState")
      .field<&PlayerSheet::contactState>("contactState")
      .field<&PlayerSheet::togetherState>("togetherState")
      .handler<&PlayerSheet::ToggleAlcohol>("ToggleAlcohol")
      .handler<&PlayerSheet::ToggleFlirty>("ToggleFlirty")
      .handler<&PlayerSheet::ToggleContact>("ToggleContact")
      .handler<&PlayerSheet::NextPartner>("NextPartner")
      .handler<&PlayerSheet::Close>("Close");
}
