/*
 * Puts translated text on fixed labels, once per component, in the start hook. Each start finds
 * its labels on its own object, below it, or through references assigned by the scene, and hands
 * them with a key to put, which asks ReturnJSON for the text. The translation table has to be
 * loaded before these hooks run: the text is not looked up again later, and with an empty table
 * the key itself lands on the label.
 */
#include "Scripts/LabelComponents.h"

#include "Scripts/ReturnJSON.h"
#include "platform/engine/registry.h"

namespace {

// Looks the key up, then puts the text on the label when there is one.
void put(eng::Text* label, const char* key) {
  // Looked up before the null check, so the key is logged even when the label is missing.
  std::string text = ReturnJSON::getTranslationForKey(key);
  if (label) label->text = text;
}

eng::Text* ownText(const eng::Component& c) { return c.gameObject().get<eng::Text>(); }

eng::Text* firstTextBelow(const eng::Component& c) { return c.gameObject().getInChildren<eng::Text>(); }

eng::Text* textBelowAt(const eng::Component& c, std::size_t position) {
  auto texts = c.gameObject().getAllInChildren<eng::Text>();
  // Null past the end, which put accepts: a start button with one text gets its first label and
  // the second is skipped.
  return position < texts.size() ? texts[position] : nullptr;
}

}  // namespace

void closeTranslation::start() { put(ownText(*this), "close_translation"); }

void placeholderTranslation::start() { put(ownText(*this), "home-player"); }

void addPlayerButton::start() { put(firstTextBelow(*this), "home-add_player"); }

void startButton::start() {
  put(textBelowAt(*this, 0), "home-button");
  put(textBelowAt(*this, 1), "home-button2");
}

void texttranslation::start() { put(ownText(*this), "card_make_a_rule"); }

void endGameTranslation::start() {
  put(firstTextBelow(*this), "end_game");
  put(text2.get(), "end_game_unlock");
  put(buttonText.get(), "end_game_button");
}

void rateMeTranslation::start() {
  put(ownText(*this), "rate-me_title");
  put(descriptionText.get(), "rate-me_desc");
  put(buttonText.get(), "rate-me_button");
  put(neverAskAgainText.get(), "rate-me_never");
}

void registerLabelComponents() {
  eng::TypeBuilder<closeTranslation>("closeTranslation");
  eng::TypeBuilder<placeholderTranslation>("placeholderTranslation");
  eng::TypeBuilder<addPlayerButton>("addPlayerButton");
  eng::TypeBuilder<startButton>("startButton");
  eng::TypeBuilder<texttranslation>("texttranslation");
  eng::TypeBuilder<endGameTranslation>("endGameTranslation")
      .field<&endGameTranslation::text2>("text2")
      .field<&endGameTranslation::buttonText>("buttonText");
  eng::TypeBuilder<rateMeTranslation>("rateMeTranslation")
      .field<&rateMeTranslation::descriptionText>("descriptionText")
      .field<&rateMeTranslation::buttonText>("buttonText")
      .field<&rateMeTranslation::neverAskAgainText>("neverAskAgainText");
}
