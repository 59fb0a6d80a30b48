// What each roster row tells: its buttons are named after its player
// ("Edit Ana’s name", "Remove Ana", or by number while the name is empty),
// and the row being typed into is marked. Sits beside the roster.
#pragma once

#include <string>

#include "platform/engine/scene.h"

class CellScript;

class rosterRows : public eng::Component {
 public:
  eng::Ref<CellScript> roster;
  void start() override;
  void update() override;

 private:
  std::string editNamed_, editNumbered_, removeNamed_, removeNumbered_;
  bool french_ = false;
};

// A text with "{name}" or "{n}" filled in ("{name}" with French elision).
std::string rowLabel(const std::string& pattern, const std::string& name, int number, bool french);

void registerRosterRows();
