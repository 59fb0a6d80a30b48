// A label of the scene's own that shows the text of one translation key: on
// its own text, or, on a control without text, as the control's accessible
// name. Set once in the start hook.
#pragma once

#include <string>

#include "platform/engine/scene.h"

class translatedLabel : public eng::Component {
 public:
  std::string key;
  void start() override;
};

void registerTranslatedLabel();
