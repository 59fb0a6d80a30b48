/*
 * Looks up the key once and writes the result to the object's text and its control's label; an
 * object with both gets both.
 */
#include "Scripts/translatedLabel.h"

#include "Scripts/ReturnJSON.h"
#include "platform/engine/registry.h"
#include "platform/engine/widgets.h"

void translatedLabel::start() {
  std::string t = ReturnJSON::getTranslationForKey(key);
  if (auto* label = gameObject().get<eng::Text>()) label->text = t;
  if (auto* control = gameObject().get<eng::Selectable>()) control->label = t;
}

void registerTranslatedLabel() {
  eng::TypeBuilder<translatedLabel>("translatedLabel").field<&translatedLabel::key>("key");
}
