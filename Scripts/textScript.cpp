/*
 * Sets the placeholder's alpha to 1 or 0 on every frame from the label's text, provided both
 * exist.
 */
#include "Scripts/textScript.h"

#include "platform/engine/registry.h"

void textScript::update() {
  auto* t = gameObject().get<eng::Text>();
  auto* p = placeHolder.get();
  if (t && p) p->alpha = t->text.empty() ? 1.0f : 0.0f;
}

void registerTextScript() { eng::TypeBuilder<textScript>("textScript").field<&textScript::placeHolder>("placeHolder"); }
