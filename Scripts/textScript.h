// Shows a placeholder panel while the text label on its own object is empty.
#pragma once

#include "platform/engine/widgets.h"

class textScript : public eng::Component {
 public:
  eng::Ref<eng::PanelGroup> placeHolder;

  void update() override;
};

void registerTextScript();
