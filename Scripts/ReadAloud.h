// The card read aloud by the device's own voice: the speaker control reads
// the card on screen (its title, its text with the names as typed, "Rule
// over" on a stop card) in the card's language; the second control, a
// setting kept on the device, reads every new card as it comes. Both are
// hidden where the device has no voice for that language. The same words
// (without "Rule over", which the stop card's badge says) go to the
// announcer, a live region a screen reader says once per card.
#pragma once

#include <string>

#include "platform/engine/scene.h"
#include "platform/engine/widgets.h"

class GameScript;

class ReadAloud : public eng::Component {
 public:
  eng::Ref<GameScript> game;
  eng::ObjectRef speaker;    // a Button
  eng::ObjectRef everyCard;  // a Button with an Image (its colour says on or off)
  eng::Ref<eng::Text> announcer;
  void start() override;
  void update() override;

  void Speak();
  void ToggleEveryCard();

  // What the card on screen reads as, or "" when no card shows; `withEnd`:
  // "Rule over" after a stop card's words.
  std::string cardWords(bool withEnd = true) const;
  static constexpr const char* kPrefKey = "readEveryCard";

 private:
  void showSetting();
  std::string lang_;
  std::string heard_;  // the last card's words, read or let go
  int voice_ = -1;     // whether the controls show (-1: not set yet)
};

void registerReadAloud();
