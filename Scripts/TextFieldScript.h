// The player-name field of a roster row. A tap on it opens the row's name for
// typing, as the row's edit button does: the whole name is a target.
#pragma once

#include "platform/engine/widgets.h"

class TextFieldScript : public eng::InputField {
 public:
  eng::Ref<eng::InputField> myField;

  void start() override;
  // The row's name label is written by the roster, not by this field.
  void update() override {}
  void onPress() override;
};

void registerTextFieldScript();
