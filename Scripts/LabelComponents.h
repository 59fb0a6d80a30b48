// Small components that put translated labels on the panels in their start
// hook. Each writes to labels of its own object ("own text", "first text
// below", "texts below by position") or to labels the scene assigns.
#pragma once

#include "platform/engine/widgets.h"

// Close control's label: own text.
class closeTranslation : public eng::Component {
 public:
  void start() override;
};

// A player-name placeholder: own text.
class placeholderTranslation : public eng::Component {
 public:
  void start() override;
};

// The add-player button: first text below.
class addPlayerButton : public eng::Component {
 public:
  void start() override;
};

// The start button: its first and second texts below.
class startButton : public eng::Component {
 public:
  void start() override;
};

// The make-a-rule label: own text.
class texttranslation : public eng::Component {
 public:
  void start() override;
};

// The end-of-game panel: its first text below, and two assigned labels.
class endGameTranslation : public eng::Component {
 public:
  eng::Ref<eng::Text> text2;
  eng::Ref<eng::Text> buttonText;
  void start() override;
};

// The rate-me prompt: the title on its own object, and three assigned labels.
class rateMeTranslation : public eng::Component {
 public:
  eng::Ref<eng::Text> descriptionText;
  eng::Ref<eng::Text> buttonText;
  eng::Ref<eng::Text> neverAskAgainText;
  void start() override;
};

void registerLabelComponents();
