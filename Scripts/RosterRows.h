// What each roster row tells: its buttons are named after its player
// ("Edit Ana’s name", "Remove Ana", "Settings for Ana", or by number while
// the name is empty), the row being typed into is marked, and so is a row
// whose switches are not all on (the mark never says which: the phone is
// passed around). Under Start, a line while fewer than two rows have names.
// Sits beside the roster.
#pragma once

#include <string>

#include "platform/engine/widgets.h"

class CellScript;

class rosterRows : public eng::Component {
 public:
  eng::Ref<CellScript> roster;
  eng::Ref<eng::Text> fewNames;  // under Start
  void start() override;
  void update() override;

 private:
  std::string editNamed_, editNumbered_, removeNamed_, removeNumbered_, settingsNamed_, settingsNumbered_, fewNames_;
  bool french_ = false;
};

// A text with "{name}" or "{n}" filled in ("{name}" with French elision).
std::string rowLabel(const std::string& pattern, const std::string& name, int number, bool french);

void registerRosterRows();
