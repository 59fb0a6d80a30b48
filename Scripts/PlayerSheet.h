// The small sheet of one player's switches, opened from their roster row:
// drinks alcohol, flirty cards, contact cards, and who they are together
// with (nobody, or one of the other rows; mutual). Each change is the row's
// at once; the sheet only shows and edits it.
#pragma once

#include "platform/engine/widgets.h"

class CellScript;

class PlayerSheet : public eng::Component {
 public:
  eng::Ref<CellScript> roster;
  eng::Ref<eng::PanelGroup> panel;
  eng::Ref<eng::Text> title;
  eng::Ref<eng::Button> alcoholButton, flirtyButton, contactButton, togetherButton;
  eng::Ref<eng::Text> alcoholState, flirtyState, contactState, togetherState;

  void start() override;
  void update() override;

  void open(eng::ObjectRef row);
  bool isOpen() const { return bool(row_); }

  // ---- handlers ----
  void ToggleAlcohol();
  void ToggleFlirty();
  void ToggleContact();
  void NextPartner();  // nobody, then each other row in turn, then nobody
  void Close();

 private:
  eng::ObjectRef row_;  // the row shown; none while closed
  bool french_ = false;
  std::string on_, off_, nobody_, numbered_, alcohol_, flirty_, contact_, together_;

  std::string nameOf(eng::ObjectRef row) const;
  void show();
};

void registerPlayerSheet();
