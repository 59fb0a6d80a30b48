/*
 * Writes the "home-player" translation into the first text found among the field's children, once
 * at start.
 */
#include "Scripts/TextFieldScript.h"

#include "Scripts/ReturnJSON.h"
#include "platform/engine/engine.h"
#include "platform/engine/registry.h"

void TextFieldScript::start() {
  std::string label = ReturnJSON::getTranslationForKey("home-player");
  if (auto* t = gameObject().getInChildren<eng::Text>()) t->text = label;
}

// Replaces the inherited press handling without calling it.
void TextFieldScript::onPress() { eng::log("nada"); }

void registerTextFieldScript() {
  eng::TypeBuilder<TextFieldScript>("TextFieldScript")
      .inherit<eng::InputField>()
      .field<&TextFieldScript::myField>("myField");
}
