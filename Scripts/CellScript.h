// The player roster: a list of rows, each with a name, a remove button and an
// edit button. Rows are added (at most 10), edited through the on-screen
// keyboard and removed; the start control hands the names to the game.
// Sits on the list container, which is the content of a vertical scroll view.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Scripts/GameScript.h"
#include "platform/engine/widgets.h"

class Screens;

class CellScript : public eng::Component {
 public:
  eng::ObjectRef cell;                  // the row template
  eng::ObjectRef buttonCell;            // the add-player cell, kept below the rows
  std::vector<eng::ObjectRef> objects;  // the rows, in display order
  eng::Ref<GameScript> gs;
  eng::Ref<Screens> screens;  // says whether the launch alert is due
  eng::Ref<eng::Text> txt_bestExperience;

  void start() override;
  void update() override;

  // The player's name on a row: its text label at position 1.
  static eng::Text* nameText(eng::ObjectRef row);

  // ---- handlers ----
  void addPlayerStart();
  void ceva();
  void editPlayerName();
  void removePlayer();
  void StartButton();

  // The row that the keyboard is typing into now, or none.
  eng::ObjectRef rowBeingEdited() const;

 private:
  eng::ObjectRef lastPressedButton;
  std::optional<int> keyboard;  // the keyboard the roster opened last
  eng::ObjectRef editableCell;
  std::string nameOfPlayer;

  // Steps shared by both ways of adding a row; false when no row was added.
  bool addRow();
  // The row that the last selected button names, or -1.
  int pressedRow() const;
  void clearPlaceholder(eng::ObjectRef row);
  void DoSomething();
};

void registerCellScript();
