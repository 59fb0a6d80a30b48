// Undo: the game before each of the last taps on the card (a card asked
// for, a bottle spun) is kept as a copy of the model, up to kUndoDepth of
// them within the game; Undo puts the latest back on the screen. Own rules
// typed or ended since are kept in the copies, so taking a card back never
// takes back a rule the table wrote.
#include "Scripts/GameScript.h"
#include "platform/engine/engine.h"

void GameScript::rememberForUndo() {
  if (!inGame || waiting_) return;
  undo_.push_back(model());
  if (undo_.size() > kUndoDepth) undo_.erase(undo_.begin());
}

bool GameScript::canUndo() const { return inGame && !waiting_ && !undo_.empty(); }

void GameScript::Undo() {
  if (!canUndo()) return;
  // A double tap takes back one card, not two.
  if (undoneAt_ >= 0 && eng::time().realTime - undoneAt_ < kReadGuardSeconds) return;
  undoneAt_ = eng::time().realTime;
  model() = std::move(undo_.back());
  undo_.pop_back();
  restSerial_++;  // a stop step of the bottle taken back no longer acts
  if (auto* body = bottleBody()) body->setAngularVelocity(0);
  if (nextPlayerText >= 0) showNextPlayerPanel();
  else if (nextPlayerToRead && nextPlayerToRead->alpha > 0) hideNextPlayerPanel();
  showFace();
  cardShownAt_ = eng::time().realTime;
  eng::log("card taken back");
}

void GameScript::endOwnRuleKept(std::size_t i) {
  const auto& own = rulesInForce.own();
  if (i >= own.size()) return;
  std::string text = own[i].text;
  endOwnRule(i);
  for (auto& kept : undo_)
    if (i < kept.rulesInForce.own().size() && kept.rulesInForce.own()[i].text == text) kept.endOwnRule(i);
}

// The control shows whether there is anything to take back: dimmed and
// refusing taps when there is not.
void GameScript::showUndo() {
  int usable = canUndo() ? 1 : 0;
  if (usable == undoShown_) return;
  undoShown_ = usable;
  auto* o = undoButton.get();
  if (!o) return;
  if (auto* b = o->get<eng::Button>()) b->interactable = usable;
  if (auto* g = o->get<eng::PanelGroup>()) g->alpha = usable ? 1.0f : 0.4f;
}
