/*
 * Refreshes the roster's button labels, row marks and few-names line from the rows' present state.
 * start fetches the patterns and the language once; update then walks the rows and remembers
 * nothing between runs, so a changed name or switch shows at its next run. rowLabel turns one
 * pattern into a finished label.
 */
#include "Scripts/RosterRows.h"

#include "Scripts/CellScript.h"
#include "Scripts/FrenchNames.h"
#include "Scripts/ReturnJSON.h"
#include "platform/engine/json.h"
#include "platform/engine/registry.h"
#include "platform/engine/widgets.h"

std::string rowLabel(const std::string& pattern, const std::string& name, int number, bool french) {
  // The number first: a name is written as typed, even one like "{n}".
  std::string out = fillName(pattern, "{n}", eng::decimal(number), false);
  return fillName(out, "{name}", name, french);
}

void rosterRows::start() {
  auto t = ReturnJSON::getTranslationForKey;
  editNamed_ = t("a11y_edit_named");
  editNumbered_ = t("a11y_edit_numbered");
  removeNamed_ = t("a11y_remove_named");
  removeNumbered_ = t("a11y_remove_numbered");
  settingsNamed_ = t("a11y_settings_named");
  settingsNumbered_ = t("a11y_settings_numbered");
  fewNames_ = t("roster_few_names");
  french_ = ReturnJSON::currentLanguage() == "fr";
}

void rosterRows::update() {
  auto* r = roster.get();
  if (!r) return;
  eng::ObjectRef editing = r->rowBeingEdited();
  int number = 0, named = 0;
  for (auto& ref : r->objects) {
    // Counted before the check for a missing object, so a row's number is its place in the list
    // even when an earlier entry is gone.
    number++;
    auto* row = ref.get();
    if (!row) continue;
    auto texts = row->getAllInChildren<eng::Text>();
    // The name is the row's second text; a row with fewer texts counts as unnamed.
    std::string name = texts.size() > 1 ? texts[1]->text : "";
    auto buttons = row->getAllInChildren<eng::Button>();
    bool hasName = !name.empty();
    named += hasName;
    const std::string* patterns[][2] = {
        {&removeNamed_, &removeNumbered_}, {&editNamed_, &editNumbered_}, {&settingsNamed_, &settingsNumbered_}};
    // Buttons are matched by their order in the row: remove, edit, settings. A further button
    // keeps its label.
    for (std::size_t b = 0; b < buttons.size() && b < 3; b++)
      buttons[b]->label = rowLabel(*patterns[b][hasName ? 0 : 1], name, number, french_);
    if (auto* mark = row->findChild("EditMark"))
      if (auto* g = mark->get<eng::PanelGroup>()) g->alpha = ref == editing ? 1.0f : 0.0f;
    if (auto* mark = row->findChild("SettingsMark"))
      if (auto* g = mark->get<eng::PanelGroup>()) g->alpha = r->switchesOf(ref).isDefault() ? 0.0f : 1.0f;
  }
  if (auto* t = fewNames.get()) t->text = named < 2 ? fewNames_ : "";
}

void registerRosterRows() {
  eng::TypeBuilder<rosterRows>("rosterRows")
      .field<&rosterRows::roster>("roster")
      .field<&rosterRows::fewNames>("fewNames");
}
