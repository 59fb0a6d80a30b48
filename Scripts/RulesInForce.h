// What the table needs to keep in mind during a game: the two-part rules
// whose stop card is still to come, and the own rules typed in this game.
// The draw tells it what it showed; it never changes what the draw does.
#pragma once

#include <string>
#include <vector>

class RulesInForce {
 public:
  struct Running {
    std::string text;
    int cardsLeft = 0;  // cards until its stop card shows; 1: the next card
  };
  struct Own {
    std::string text;
    bool drawn = false;  // shown as a card already
    bool operator==(const Own&) const = default;
  };

  // A new game with a stop queue of `slots` empty slots.
  void reset(std::size_t slots);
  // The draw showed the stop card at the front of the queue.
  void stopCardShown();
  // The draw completed a new card, removing the queue's front slot if
  // `frontRemoved`; `ruleText` is the rule's text for a rule card, else "".
  void cardDrawn(bool frontRemoved, const std::string& ruleText, bool ownRule, const std::string& ownText);
  void ownRuleAdded(const std::string& text);
  // Ends own rule `i`; its text, or "" when there is none at `i`.
  std::string endOwnRule(std::size_t i);

  // The running two-part rules, soonest stop first, read against the draw's
  // stop queue (one end text or "" per slot).
  std::vector<Running> running(const std::vector<std::string>& queue) const;
  const std::vector<Own>& own() const { return own_; }

  // Beside the stop queue, slot for slot: the rule whose end text the slot
  // holds, or "". With own(), everything the list knows, for the session
  // record; `restore` takes it back.
  const std::vector<std::string>& ruleOfSlot() const { return ruleOfSlot_; }
  void restore(std::vector<std::string> ruleOfSlot, std::vector<Own> own);

  bool operator==(const RulesInForce&) const = default;

 private:
  std::vector<std::string> ruleOfSlot_;  // beside the stop queue: the rule each end text ends
  std::vector<Own> own_;
};
