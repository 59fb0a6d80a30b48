// The player roster: a list of rows, each with a name, a remove button, an
// edit button and a settings button. Rows are added (at most 10), edited
// through the on-screen keyboard and removed (with a moment to undo it);
// each row keeps its player's switches. The start control hands the names
// and switches to the game. Sits on the list container, which is the
// content of a vertical scroll view.
#pragma once

#include <optional>
#include <string>
#include <utility>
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
  eng::Ref<eng::PanelGroup> removedToast;  // "Ana removed · Undo", for a few seconds
  eng::Ref<eng::Text> removedText;

  // What one row's player is in for; `partner` is another row. Defaults all on.
  struct RowSwitches {
    bool alcohol = true, flirty = true, contact = true;
    eng::ObjectRef partner;
    bool isDefault() const { return alcohol && flirty && contact && !partner; }
  };

  void awake() override;
  void start() override;
  void update() override;

  // The player's name on a row: its text label at position 1.
  static eng::Text* nameText(eng::ObjectRef row);

  // ---- handlers ----
  void addPlayerStart();
  void ceva();
  void editPlayerName();
  void removePlayer();
  void openSettings();
  // The row whose settings button was pressed, for the switches' sheet to
  // open (it asks each frame, so the roster needs to know nothing of it);
  // given once.
  eng::ObjectRef takeSettingsRequest() { return std::exchange(settingsRequest_, {}); }
  void undoRemove();
  void StartButton();

  // Opens the keyboard on a row's name.
  void editRow(eng::ObjectRef row);
  // Enter on the keyboard: the next row's name, or Start after the last.
  // False when the roster is not typing.
  static bool Enter();

  // The row that the keyboard is typing into now, or none.
  eng::ObjectRef rowBeingEdited() const;
  int rowIndex(eng::ObjectRef row) const;  // -1 when not a row

  // A row's switches; its partner only while that row is in the list and
  // together with it.
  RowSwitches switchesOf(eng::ObjectRef row) const;
  // Sets a row's switches. Being together is mutual: the partner is linked
  // back, and whoever either of them was with before is let go.
  void setSwitches(eng::ObjectRef row, const RowSwitches& s);
  // The rows again, as the session record kept them: names, and switches
  // with the partner as a row index (-1 for none).
  struct KeptRow {
    std::string name;
    bool alcohol = true, flirty = true, contact = true;
    int partner = -1;
  };
  std::vector<KeptRow> keptRows() const;
  void restoreRows(const std::vector<KeptRow>& rows);

 private:
  eng::ObjectRef lastPressedButton;
  std::optional<int> keyboard;  // the keyboard the roster opened last
  eng::ObjectRef editableCell;
  std::string nameOfPlayer;
  // By row id; a row not here has the defaults. A few rows: a list serves.
  std::vector<std::pair<std::uint32_t, RowSwitches>> switches_;
  const RowSwitches* kept(std::uint32_t row) const;
  RowSwitches& keep(std::uint32_t row);

  struct Removed {
    std::string name;
    RowSwitches switches;
    int index = 0;
  };
  std::optional<Removed> removed_;  // the last removed row, while it can be undone
  int toastShown_ = 0;              // counts toasts, so that an old one's timer hides nothing

  // Steps shared by both ways of adding a row; false when no row was added.
  bool addRow();
  // The row that the last selected button names, or -1.
  int pressedRow() const;
  eng::ObjectRef settingsRequest_;  // see takeSettingsRequest
  void clearPlaceholder(eng::ObjectRef row);
  void renumber();
  void showToast(bool shown);
  void DoSomething();
};

void registerCellScript();
