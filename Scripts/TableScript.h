// Scrolls the roster's scroll view ("Scroll Rect") halfway down.
#pragma once

#include "platform/engine/widgets.h"

class TableScript : public eng::Component {
 public:
  void scrollDown();
};

void registerTableScript();
