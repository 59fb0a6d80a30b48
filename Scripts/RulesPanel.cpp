/*
 * Lists the rules in force in the drawer and shifts the drawer's neighbours while it is open. On
 * each update, rows reads the game afresh; the toggle's label shows their number even while the
 * drawer is closed, and an open drawer is rebuilt only when its entries differ from those on
 * screen. A Done button carries its own rule's index in its object name, which DoneRule reads back
 * to end that rule in the game; the next update then drops the row.
 */
#include "Scripts/RulesPanel.h"

#include <algorithm>
#include <string_view>

#include "Scripts/GameScript.h"
#include "Scripts/ReturnJSON.h"
#include "platform/engine/engine.h"
#include "platform/engine/json.h"
#include "platform/engine/registry.h"
#include "platform/engine/widgets.h"

namespace {

// Fills the first "{n}" only; a text without one comes back unchanged.
std::string withNumber(const std::string& text, int n) {
  std::string out = text;
  auto at = out.find("{n}");
  if (at != std::string::npos) out.replace(at, 3, eng::decimal(n));
  return out;
}

}  // namespace

void RulesInForcePanel::start() {
  auto t = ReturnJSON::getTranslationForKey;
  tButton_ = t("rules_button");
  tNext_ = t("rules_ends_next");
  tIn_ = t("rules_ends_in");
  tOwnDrawn_ = t("rules_own_drawn");
  tOwnWaiting_ = t("rules_own_waiting");
  tNone_ = t("rules_none");
  tDone_ = t("rules_done");
  tDoneLabel_ = t("rules_done_a11y");
}

std::string RulesInForcePanel::untilStop(int cardsLeft) const {
  return cardsLeft <= 1 ? tNext_ : withNumber(tIn_, cardsLeft);
}

// The drawer's alpha is the only record of whether it is open, so there is no separate flag to
// keep in step.
bool RulesInForcePanel::open() const {
  auto* d = drawer.get();
  return d && d->alpha > 0;
}

std::vector<RulesInForcePanel::Row> RulesInForcePanel::rows() const {
  std::vector<Row> out;
  const GameScript* g = game.get();
  if (!g) return out;
  // Two-part rules come first with own = -1; the own rules after them carry their index in the
  // game's list, which tells apart two rules with the same text.
  for (auto& r : g->rulesInForce.running(g->stopRuleArray)) out.push_back({r.text, untilStop(r.cardsLeft), -1});
  const auto& own = g->rulesInForce.own();
  for (std::size_t i = 0; i < own.size(); i++)
    out.push_back({own[i].text, own[i].drawn ? tOwnDrawn_ : tOwnWaiting_, int(i)});
  return out;
}

void RulesInForcePanel::update() {
  auto* g = game.get();
  if (!g) return;
  // The drawer belongs to a running game: it is closed when the game ends.
  if (!GameScript::inGame && open()) Close();
  std::vector<Row> now = rows();
  if (auto* label = toggleLabel.get()) {
    std::string text = tButton_ + " · " + eng::decimal(now.size());
    if (text != labelShown_) label->text = labelShown_ = text;
  }
  if (!open()) {
    // Runs on each update while closed, so the neighbours return to their places even if the
    // drawer was hidden without Close. With nothing saved it does nothing.
    giveBackRoom();
    return;
  }
  makeRoom();
  std::string key;
  for (auto& r : now) key += r.text + '\n' + r.status + '\n' + eng::decimal(r.own) + '\n';
  // An empty list has an empty key, the same as the one Toggle leaves behind. Comparing emptiness
  // as well still clears the rows on screen when their rules have gone in between.
  if (key != shownKey_ || shown_.empty() != now.empty()) {
    shownKey_ = key;
    rebuild(now);
  }
}

void RulesInForcePanel::rebuild(const std::vector<Row>& now) {
  for (auto& r : shown_)
    if (auto* o = r.get()) eng::scene().destroy(o);
  shown_.clear();
  if (auto* e = emptyText.get()) e->text = now.empty() ? tNone_ : "";
  auto* templ = rowTemplate.get();
  auto* parent = list.get();
  if (!templ || !parent) return;
  const std::string& done = tDone_;
  const std::string& doneLabel = tDoneLabel_;
  for (auto& r : now) {
    eng::GameObject* row = eng::scene().instantiate(*templ, parent);
    auto set = [&](const char* child, const std::string& text) {
      auto* o = row->findChild(child);
      if (auto* t = o ? o->get<eng::Text>() : nullptr) t->text = text;
    };
    set("RuleRowText", r.text);
    set("RuleRowStatus", r.status);
    // Without a Done button the status line takes the row's whole width.
    if (auto* st = r.own < 0 ? row->findChild("RuleRowStatus") : nullptr) {
      // (its left margin kept on both sides)
      st->rect().size.x -= 2 * st->rect().pos.x;
      st->rect().pos.x = 0;
    }
    if (auto* b = row->findChild("DoneButton")) {
      b->setActive(r.own >= 0);
      // DoneRule depends on this form: "Done2" stands for own rule 2. A two-part rule gives
      // "Done-1", but its button is inactive and DoneRule refuses negative numbers.
      b->setName("Done" + eng::decimal(r.own));
      if (auto* button = b->get<eng::Button>()) {
        button->addListener(*this, "DoneRule");
        auto at = doneLabel.find("{rule}");
        button->label = at == std::string::npos ? doneLabel : std::string(doneLabel).replace(at, 6, r.text);
      }
      if (auto* t = b->getInChildren<eng::Text>()) t->text = done;
    }
    shown_.push_back(row->ref());
  }
}

// The left edge of a child of the game panel, in the panel's units.
static float leftEdge(const eng::GameObject& o) {
  // The anchor point lies between the two anchors at the pivot's share; pos leads from there to
  // the pivot, and the width times the pivot back to the left edge. In a parent 400 wide, with
  // anchors and pivot at 0.5, pos 10 and width 100, the edge is at 200 + 10 - 50 = 160.
  const auto& r = o.rect();
  float parentWidth = o.parent() ? o.parent()->rectSize().x : 0;
  float ref = parentWidth * (r.anchorMin.x + (r.anchorMax.x - r.anchorMin.x) * r.pivot.x);
  return ref + r.pos.x - o.rectSize().x * r.pivot.x;
}

void RulesInForcePanel::makeRoom() {
  // Laid out afresh every frame from the saved places, so that a new canvas
  // size (the device turned) is followed.
  giveBackRoom();
  auto* d = drawer.get();
  if (!d) return;
  const eng::GameObject& box = d->gameObject();
  float freeLeft = leftEdge(box) + box.rectSize().x + gap;
  for (auto& ref : beside) {
    auto* o = ref.get();
    if (!o || !o->parent()) continue;
    float left = leftEdge(*o);
    if (left >= freeLeft) continue;
    auto& r = o->rect();
    // Saved before the first change, since giveBackRoom restores exactly these values. Without
    // that restore, the next frame's shift would add to this one.
    saved_.push_back({ref, r.pos, r.size});
    float width = o->rectSize().x;
    if (r.anchorMin.x != r.anchorMax.x) {
      // The right edge stays put: the width shrinks by the cut and the pivot moves by the part of
      // it that lies to its right. With left 20, width 300, pivot 0.5 and freeLeft 260, the cut is
      // 240, pos moves by 120 and the right edge stays at 320. The cut stops at the full width, so
      // the width never turns negative.
      float cut = std::min(freeLeft - left, width);
      r.size.x -= cut;
      r.pos.x += cut * (1 - r.pivot.x);
    } else {
      // With freeLeft 260 in a parent 400 wide, the free middle is 330; an object at left 150 and
      // 100 wide has its middle at 200 and moves by 130.
      float freeMiddle = (freeLeft + o->parent()->rectSize().x) / 2;
      r.pos.x += freeMiddle - (left + width / 2);
    }
  }
}

void RulesInForcePanel::giveBackRoom() {
  for (auto& s : saved_)
    if (auto* o = s.object.get()) {
      o->rect().pos = s.pos;
      o->rect().size = s.size;
    }
  saved_.clear();
}

void RulesInForcePanel::Toggle() {
  if (open()) {
    Close();
    return;
  }
  if (auto* d = drawer.get()) {
    d->alpha = 1;
    d->blocksInput = true;
  }
  // Filled at once, so the drawer does not open on the rows of its last showing.
  shownKey_.clear();
  rebuild(rows());
}

void RulesInForcePanel::Close() {
  if (auto* d = drawer.get()) {
    d->alpha = 0;
    d->blocksInput = false;
  }
  giveBackRoom();
}

void RulesInForcePanel::DoneRule() {
  auto* g = game.get();
  // The handler gets no argument, so the pressed button is found as the engine's selected object.
  // A selection whose name is not "Done" and a whole number from 0 up is ignored.
  auto* sel = eng::engine().selected();
  if (!g || !sel) return;
  int i = -1;
  const std::string& name = sel->name();
  if (name.rfind("Done", 0) != 0) return;
  std::string_view n = std::string_view(name).substr(4);
  if (!eng::wholeNumber(n, i) || i < 0) return;
  g->endOwnRuleKept(std::size_t(i));
}

// rebuild binds each Done button to the handler by the name "DoneRule", so the name registered
// here must match the one used there.
void registerRulesInForcePanel() {
  eng::TypeBuilder<RulesInForcePanel>("RulesInForcePanel")
      .field<&RulesInForcePanel::game>("game")
      .field<&RulesInForcePanel::drawer>("drawer")
      .field<&RulesInForcePanel::list>("list")
      .field<&RulesInForcePanel::rowTemplate>("rowTemplate")
      .field<&RulesInForcePanel::emptyText>("emptyText")
      .field<&RulesInForcePanel::toggleLabel>("toggleLabel")
      .field<&RulesInForcePanel::beside>("beside")
      .field<&RulesInForcePanel::gap>("gap")
      .handler<&RulesInForcePanel::Toggle>("Toggle")
      .handler<&RulesInForcePanel::Close>("Close")
      .handler<&RulesInForcePanel::DoneRule>("DoneRule");
}
