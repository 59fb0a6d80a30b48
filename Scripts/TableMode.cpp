/*
 * Switches the card between its ordinary layout and one shown twice, for both sides of a table.
 * Toggle only flips the flag in the game; update reads it on each frame, has lay rearrange the
 * elements when the effective mode changes, and then keeps the far copy's words and opacity equal
 * to the near one's. The start hook must run first, since it stores the ordinary places that lay
 * puts back.
 */
#include "Scripts/TableMode.h"

#include "Scripts/GameScript.h"
#include "Scripts/ReturnJSON.h"
#include "platform/engine/registry.h"

namespace {

// The places of a half's title and text, in a box the size of half the
// screen: the near half's are anchored to the screen's lower half, the far
// half's to its own box (turned), so both come out the same size.
void titleIn(eng::RectTransform& r, float anchorY) {
  r.anchorMin = {0, anchorY};
  r.anchorMax = {1, anchorY};
  r.pivot = {0.5f, 0};
  r.pos = {0, 4};
  r.size = {-128, 36};
}
// With the 4 + 36 of the title, 40 is taken at the top, so the 44 inset starts the text just past
// it. Unequal insets move the centre: (44 - 36) / 2 = 4.
void textIn(eng::RectTransform& r, float top, float bottom) {
  constexpr float l = 56, t = 44, rr = 56, b = 36;
  r.anchorMin = {0, top};
  r.anchorMax = {1, bottom};
  r.pivot = {0.5f, 0.5f};
  r.pos = {(l - rr) / 2, (t - b) / 2};
  r.size = {-(l + rr), -(t + b)};
}

float alphaOf(const eng::Ref<eng::Text>& t) {
  auto* g = t ? t->gameObject().get<eng::PanelGroup>() : nullptr;
  // Without a text or a panel group the label counts as fully opaque.
  return g ? g->alpha : 1;
}
void setAlpha(const eng::Ref<eng::Text>& t, float a) {
  if (auto* g = t ? t->gameObject().get<eng::PanelGroup>() : nullptr) g->alpha = a;
}

}  // namespace

void TableMode::start() {
  auto* g = game.get();
  if (!g) return;
  // Taken before lay can move anything; later these would be table mode's own places.
  if (g->titleText) title_ = g->titleText->gameObject().rect();
  if (g->descriptionText) text_ = g->descriptionText->gameObject().rect();
  if (auto* t = copyTitle.get()) titleIn(t->gameObject().rect(), 0);
  if (auto* t = copyText.get()) textIn(t->gameObject().rect(), 0, 1);
}

void TableMode::Toggle() {
  if (auto* g = game.get()) g->tableMode = !g->tableMode;
}

// Uses the game unchecked, so the caller must have made sure it is there.
void TableMode::lay(bool on) {
  auto* g = game.get();
  if (auto* t = g->titleText.get()) {
    if (on) titleIn(t->gameObject().rect(), 0.5f);
    else t->gameObject().rect() = title_;
  }
  if (auto* t = g->descriptionText.get()) {
    if (on) textIn(t->gameObject().rect(), 0.5f, 1);
    else t->gameObject().rect() = text_;
  }
  if (auto* c = copy.get()) c->setActive(on);
  if (auto* o = button.get()) {
    if (auto* b = o->get<eng::Button>())
      b->label = ReturnJSON::getTranslationForKey(on ? "a11y_table_on" : "a11y_table_off");
    if (auto* img = o->get<eng::Image>())
      img->color = on ? eng::Color{1, 0.808f, 0.329f, 1} : eng::Color{0.114f, 0.082f, 0.188f, 0.8f};
  }
}

void TableMode::update() {
  auto* g = game.get();
  if (!g) return;
  // The flag outlives a game: while none is running the ordinary layout returns, and the next game
  // is laid out for the table again.
  bool on = g->tableMode && g->running();
  // Since shown_ starts at -1, the first pass lays out even the off state, which hides the copy
  // and labels the button.
  if (int(on) != shown_) {
    shown_ = on;
    lay(on);
  }
  if (!on) return;
  // The far copy says what the near one says.
  if (auto* t = copyTitle.get()) {
    if (g->titleText && t->text != g->titleText->text) t->text = g->titleText->text;
    // Copied on every frame, so a fade of the near title shows on the far one too.
    setAlpha(copyTitle, alphaOf(g->titleText));
  }
  if (auto* t = copyText.get()) {
    if (g->descriptionText && t->text != g->descriptionText->text) t->text = g->descriptionText->text;
    setAlpha(copyText, alphaOf(g->descriptionText));
  }
}

void registerTableMode() {
  eng::TypeBuilder<TableMode>("TableMode")
      .field<&TableMode::game>("game")
      .field<&TableMode::button>("button")
      .field<&TableMode::copy>("copy")
      .field<&TableMode::copyTitle>("copyTitle")
      .field<&TableMode::copyText>("copyText")
      .handler<&TableMode::Toggle>("Toggle");
}
