#include "Scripts/RulesInForce.h"

#include <utility>

void RulesInForce::reset(std::size_t slots) {
  ruleOfSlot_.assign(slots, "");
  own_.clear();
}

void RulesInForce::restore(std::vector<std::string> ruleOfSlot, std::vector<Own> own) {
  ruleOfSlot_ = std::move(ruleOfSlot);
  own_ = std::move(own);
}

void RulesInForce::stopCardShown() {
  if (!ruleOfSlot_.empty()) ruleOfSlot_[0] = "";
}

void RulesInForce::cardDrawn(bool frontRemoved, const std::string& ruleText, bool ownRule, const std::string& ownText) {
  if (frontRemoved && !ruleOfSlot_.empty()) ruleOfSlot_.erase(ruleOfSlot_.begin());
  ruleOfSlot_.push_back(ruleText);
  if (!ownRule) return;
  for (auto& o : own_)
    if (!o.drawn && o.text == ownText) {
      o.drawn = true;
      return;
    }
}

void RulesInForce::ownRuleAdded(const std::string& text) { own_.push_back({text, false}); }

std::string RulesInForce::endOwnRule(std::size_t i) {
  if (i >= own_.size()) return "";
  std::string text = own_[i].text;
  own_.erase(own_.begin() + long(i));
  return text;
}

std::vector<RulesInForce::Running> RulesInForce::running(const std::vector<std::string>& queue) const {
  // A slot's end text shows once the slots before it have gone: one card
  // for each slot, and one more for each stop card on the way, which only
  // clears its slot.
  std::vector<Running> out;
  int stopsBefore = 0;
  for (std::size_t i = 0; i < queue.size(); i++) {
    if (queue[i].empty()) continue;
    std::string text = i < ruleOfSlot_.size() && !ruleOfSlot_[i].empty() ? ruleOfSlot_[i] : queue[i];
    out.push_back({text, int(i) + 1 + stopsBefore});
    stopsBefore++;
  }
  return out;
}
