// Sections:
//   scene helpers          alphas, the bottle's body, the engine's DrawHost
//   start                  the start hook, the category entry points, a game's
//                          start and deal, waiting for the cards, no deck
//   the card on screen     the draw request, the face, the next-player panel,
//                          the end of the game
//   taps and the bottle    ClickedDetected, TapCard, the spin and its stop,
//                          the per-frame hook
//   own rules and leaving  the add-rule button, endGame
//   the end-of-game menu   setCategoriesPositions
//   registration
#include "Scripts/GameScript.h"

#include "Scripts/GameRecap.h"
#include "Scripts/ReturnJSON.h"
#include "Scripts/Sips.h"
#include "platform/engine/engine.h"
#include "platform/engine/registry.h"

using eng::Orientation;

// Connects the player's taps and the engine's frames to the GameModel this class is built on, and
// puts the model's answers on the screen. A start either deals at once or waits, with update
// polling until the deck is in; both ways end in deal, which draws the first card. After that a
// tap changes the model and showFace copies the resulting face to the scene. Delayed steps carry a
// serial number and do nothing once the game has moved on. inGame is static, so the running state
// is shared by the whole class rather than kept per instance.
bool GameScript::inGame = false;

// A stale reference or an object without a panel group is passed over, so a scene that lacks a
// part still plays.
void GameScript::setAlpha(eng::ObjectRef o, float a) {
  if (auto* obj = o.get())
    if (auto* g = obj->get<eng::PanelGroup>()) g->alpha = a;
}

void GameScript::setAlpha(const eng::Ref<eng::Text>& t, float a) {
  if (auto* text = t.get()) setAlpha(text->gameObject().ref(), a);
}

// Null both when the bottle is gone and when it has no rigid body, so callers test the result
// before using it.
eng::Rigidbody2D* GameScript::bottleBody() const {
  auto* b = bottleImage.get();
  return b ? b->get<eng::Rigidbody2D>() : nullptr;
}

int GameScript::EngineHost::random(int min, int max) { return eng::random(min, max); }
void GameScript::EngineHost::log(const std::string& line) { eng::log(line); }

void GameScript::start() {
  eng::services().social.init(*this);
  if (eng::device().model().find("iPad") != std::string::npos) {
    if (auto* o = titleIconIpad.get()) o->rect().scale = {0.6f, 0.6f, 0.6f};
    for (auto& r : categoriesToScaleIpad)
      if (auto* o = r.get()) o->rect().scale = {0.8f, 0.8f, 0.8f};
  }
  eng::time().targetFrameRate = 30;
  // The draw takes an empty front entry to mean that no stop card is due.
  stopRuleArray.push_back("");
  rounds.clear();
  if (auto* f = ruleField.get())
    if (auto* p = f->placeholder.get()) p->text = ReturnJSON::getTranslationForKey("card_make_a_rule_example");
}

// The index is stored first because StartTheGame takes no argument and reads the deck to load from
// categoryIndex.
void GameScript::startCategory(int index) {
  categoryIndex = index;
  StartTheGame();
}
// Handler names count from one and the index from zero: StartGameCategoryScript3 passes 2. The
// ENDGAME handlers start the same categories as their plain namesakes.
void GameScript::StartGameCategoryScript() { startCategory(0); }
void GameScript::StartGameCategoryScript2() { startCategory(1); }
void GameScript::StartGameCategoryScript3() { startCategory(2); }
void GameScript::StartGameCategoryScript4() { startCategory(3); }
void GameScript::StartGameCategoryScript2ENDGAME() { startCategory(1); }
void GameScript::StartGameCategoryScript3ENDGAME() { startCategory(2); }
void GameScript::StartGameCategoryScript4ENDGAME() { startCategory(3); }

void GameScript::StartTheGame() {
  // Without an object or a panel group the answer is 1, fully visible.
  auto alphaOf = [](eng::ObjectRef o) {
    auto* obj = o.get();
    auto* g = obj ? obj->get<eng::PanelGroup>() : nullptr;
    return g ? g->alpha : 1.0f;
  };
  // Taken before anything below changes, since noDeck puts the screen back from it. The values are
  // matched to the members of Saved by position, so the two orders must stay the same.
  saved_ = Saved{titleText ? alphaOf(titleText->gameObject().ref()) : 1,
                 descriptionText ? alphaOf(descriptionText->gameObject().ref()) : 1,
                 alphaOf(bottleImage),
                 endGamePanel ? endGamePanel->alpha : 0,
                 titleIcon ? titleIcon->alpha : 1,
                 endGamePanel ? endGamePanel->blocksInput : false,
                 inGame,
                 eng::device().orientation()};

  resetCounts();
  undo_.clear();
  // Set even before the cards are known to be there; noDeck clears it again when there are none.
  inGame = true;
  eng::device().setOrientation(Orientation::LandscapeLeft);
  setAlpha(titleText, 1);
  setAlpha(descriptionText, 1);
  setAlpha(bottleImage, 0);
  if (endGamePanel) endGamePanel->alpha = 0;
  if (titleIcon) titleIcon->alpha = 0;
  if (endGamePanel) endGamePanel->blocksInput = false;

  // Drops a wait left by an earlier start, so that update does not deal that deck over this game.
  waiting_ = false;
  if (ReturnJSON::deckComing(categoryIndex)) {
    // The card screen shows (the game runs), empty until the cards are in.
    waiting_ = true;
    waitingDeck_ = categoryIndex;
    // The previous game's deck must not stay selected while the card screen is empty.
    selectedCategory = {};
    for (auto* label : {&titleText, &descriptionText, &subdescriptionText})
      if (auto* t = label->get()) t->text = "";
    // Each wait gets its own number. If a second start follows within 0.1 s, the first step still
    // holds 1 while waitSerial_ is 2, and it returns without writing over the newer wait.
    int serial = ++waitSerial_;
    eng::after(*this, kShufflingAfterSeconds, [this, serial] {
      if (!waiting_ || serial != waitSerial_) return;
      if (auto* t = descriptionText.get()) t->text = ReturnJSON::getTranslationForKey("card_shuffling");
    });
    eng::log("waiting for the cards");
    return;
  }
  deal(ReturnJSON::ReadingDeck(categoryIndex), false);
}

// Polled each frame of a wait: the page tells nothing else.
void GameScript::waitForCards() {
  // No longer coming can mean arrived or given up; deal tells the two apart by whether the deck is
  // null.
  if (ReturnJSON::deckComing(waitingDeck_)) return;
  // Cleared before dealing, so the next frame does not deal again and taps are accepted.
  waiting_ = false;
  deal(ReturnJSON::ReadingDeck(waitingDeck_), true);
}

// Rolls back what StartTheGame changed on the screen, using saved_, then tells the player. It
// relies on no other start having overwritten saved_ in between.
void GameScript::noDeck(bool waited) {
  // The game does not start and the player is back where they were.
  inGame = false;
  eng::device().setOrientation(saved_.orientation);
  setAlpha(titleText, saved_.title);
  setAlpha(descriptionText, saved_.text);
  setAlpha(bottleImage, saved_.bottle);
  if (endGamePanel) {
    endGamePanel->alpha = saved_.endPanel;
    endGamePanel->blocksInput = saved_.endBlocks;
  }
  if (titleIcon) titleIcon->alpha = saved_.icon;
  // Counts only starts where the card screen had been showing with no end menu to return to. A
  // deck that fails at once, or a start made from the visible end menu, leaves the count alone.
  if (waited && saved_.endPanel == 0) failedShownStarts_++;
  eng::log("cards could not be loaded for category index " + eng::decimal(categoryIndex));
  // Offline, the deck is one this device has not kept yet: the player can do something about that.
  const bool offline = eng::device().reachability() == eng::Reachability::NotReachable;
  eng::device().alert(ReturnJSON::getTranslationForKey("alert_sorry"),
                      ReturnJSON::getTranslationForKey(offline ? "load_error_offline" : "load_error"));
}

// Common end of both start paths. A null deck goes to noDeck before the model is touched;
// otherwise the deck is handed over to newGame and the first card is drawn at once.
void GameScript::deal(std::shared_ptr<const GameCategory> deck, bool waited) {
  if (!deck) {
    noDeck(waited);
    return;
  }
  // Language and sip count are worked out again at each deal, so a language changed between games
  // takes effect with the next one.
  french = ReturnJSON::currentLanguage() == "fr";
  neverSips = sipMention(ReturnJSON::getTranslationForKey("card_never_have_i_ever_rule"), french).sips;
  newGame(std::move(deck));
  restSerial_++;  // steps of an earlier game's bottle no longer act
  undo_.clear();
  eng::device().keepAwake(true);
  chooseOneOption();
}

// Asks the model for the next card and shows the outcome. The panel and the end are separate
// flags: if both are set, the panel opens first and showEndOfGame closes it again, lifting its
// pause.
void GameScript::chooseOneOption() {
  EngineHost host;
  Answer a = requestCard(host);
  if (a.panelOpened) showNextPlayerPanel();
  if (a.ended) {
    showEndOfGame();
    return;
  }
  showFace();
  // Starts the reading time that TapCard guards.
  cardShownAt_ = eng::time().realTime;
}

// Puts the model's card face on the screen.
void GameScript::showFace() {
  // Title and subtitle are translation keys, while the card's text is already finished and is
  // shown as it is. An empty key stays empty instead of being looked up.
  auto translated = [](const std::string& key) { return key.empty() ? key : ReturnJSON::getTranslationForKey(key); };
  auto setText = [](const eng::Ref<eng::Text>& label, const std::string& text) {
    if (auto* t = label.get()) t->text = text;
  };
  // A negative code has no colour of its own here, so the background keeps the one it had.
  if (face.code >= 0)
    if (auto* bg = gameObject().get<eng::Image>()) {
      Rgba c = colourOf(face.code);
      bg->color = {c.r, c.g, c.b, c.a};
    }
  setText(titleText, translated(face.title));
  setText(descriptionText, face.text);
  setText(subdescriptionText, translated(face.subtitle));
  setAlpha(titleText, face.titleShown ? 1 : 0);
  setAlpha(descriptionText, face.textShown ? 1 : 0);
  setAlpha(bottleImage, face.bottleShown ? 1 : 0);
  // A bottle waiting for its spin points straight up.
  if (spinBottle == Bottle::Yes)
    if (auto* b = bottleImage.get()) b->rect().rotation = {0, 0, 0};
  showUndo();
}

void GameScript::showNextPlayerPanel() {
  // A redraw opens the panel again over itself: keep what the first found.
  if (!panelPaused_) {
    // Suppose the scale was 1: a second opening without this check would store the 0 set below,
    // and closing the panel would leave the game frozen.
    panelPaused_ = true;
    scaleBeforePanel_ = eng::time().timeScale;
  }
  // Besides stopping game time, any scale other than 1 makes update return before it looks at the
  // bottle.
  eng::time().timeScale = 0;
  // Keeps LandscapeRight if the device is held that way; every other orientation becomes
  // LandscapeLeft.
  eng::device().setOrientation(eng::device().orientation() == Orientation::LandscapeRight ? Orientation::LandscapeRight
                                                                                          : Orientation::LandscapeLeft);
  int r = nextPlayerText;
  // The two labels use keys four apart: with nextPlayerText 2 the upper one shows next_2 and the
  // lower one next_6.
  if (txt_up_nextPlayerToRead)
    txt_up_nextPlayerToRead->text = ReturnJSON::getTranslationForKey("next_" + eng::decimal(r));
  if (txt_down_nextPlayerToRead)
    txt_down_nextPlayerToRead->text = ReturnJSON::getTranslationForKey("next_" + eng::decimal(r + 4));
  if (nextPlayerToRead) {
    nextPlayerToRead->alpha = 1;
    nextPlayerToRead->blocksInput = true;
  }
}

// Closes the next-player panel for a game that ends under it, and lifts the
// pause it made.
void GameScript::hideNextPlayerPanel() {
  nextPlayerText = -1;
  if (nextPlayerToRead) {
    nextPlayerToRead->alpha = 0;
    nextPlayerToRead->blocksInput = false;
  }
  // Only a pause made by the panel is undone. Without one, scaleBeforePanel_ may be left from an
  // earlier panel and must not be applied.
  if (panelPaused_) eng::time().timeScale = scaleBeforePanel_;
  panelPaused_ = false;
}

// The panel is closed first so that its pause does not last into the end menu. The menu's buttons
// and recap are filled in before the menu becomes visible and takes input.
void GameScript::showEndOfGame() {
  inGame = false;
  hideNextPlayerPanel();
  setCategoriesPositions();
  showRecap();
  if (endGamePanel) endGamePanel->alpha = 1;
  if (titleIcon) titleIcon->alpha = 1;
  if (endGamePanel) endGamePanel->blocksInput = true;
  eng::device().setOrientation(Orientation::Portrait);
  eng::device().keepAwake(false);
}

// The deck suggested next is the one the end menu lists first.
void GameScript::showRecap() {
  if (!recapLabel) return;
  // After category 0 the suggestion is index 1, key category2; after any other it is index 0, key
  // category1. This must agree with the order in setCategoriesPositions.
  const int next = categoryIndex == 0 ? 1 : 0;
  const std::string deck = ReturnJSON::getTranslationForKey("category" + eng::decimal(next + 1));
  recapLabel->text = recapText(recap.summary(cardsShown), playersName, deck,
                               [](const char* key) { return ReturnJSON::getTranslationForKey(key); });
}

// One tap means one of three things, depending on the bottle: draw the next card, start the spin,
// or end a spin that has come to rest.
void GameScript::ClickedDetected() {
  if (waiting_) return;  // no card dealt yet
  eng::log("clicked detected");
  eng::log(spinBottle.name());
  if (spinBottle == Bottle::No) {
    eng::log("choose one option");
    // The snapshot has to come before the count and the draw, or Undo would return to a state
    // already changed by this tap.
    rememberForUndo();
    numberOfCards++;
    chooseOneOption();
  } else if (spinBottle == Bottle::Yes) {
    rememberForUndo();
    spinTheBottle();
  } else {
    auto* body = bottleBody();
    // A tap on a turning bottle does nothing. Once it is at rest, a tap ends the spin without
    // waiting for the delayed stop in update.
    if (body && body->angularVelocity == 0) BottleStoped();
  }
}

void GameScript::TapCard() {
  // Measured in real time, so a paused game does not stretch the guard. For a card shown at 12.0
  // s, a tap at 12.2 is ignored and one at 12.4 goes through. A negative cardShownAt_ means no
  // card has been timed yet.
  if (cardShownAt_ >= 0 && eng::time().realTime - cardShownAt_ < kReadGuardSeconds) {
    eng::log("tap ignored: the card has just shown");
    return;
  }
  ClickedDetected();
}

// The model picks the speed and the scene's body carries it out. Without a body the model has
// still spun, but nothing turns.
void GameScript::spinTheBottle() {
  EngineHost host;
  float w = float(spin(host));
  setAlpha(titleText, 0);
  if (auto* body = bottleBody()) {
    // The scene's drag is read once, before the first change. Reading it on each spin would pick
    // up the 5 set below for reduced motion and make it permanent.
    if (sceneDrag_ < 0) sceneDrag_ = body->angularDrag;
    // Put back on every spin, so that turning reduced motion off restores the normal spin.
    body->angularDrag = sceneDrag_;
    if (eng::engine().backend().reducedMotion()) {
      // Less motion: a short turn, from a random angle, so that where it
      // stops is still left to chance.
      if (auto* b = bottleImage.get()) b->rect().rotation.z = float(eng::random(0, 360));
      w /= 2;
      body->angularDrag = 5;
    }
    body->setAngularVelocity(w);
  }
  showUndo();
}

// Reached from a tap or from the delayed step in update. The model moves on first because showFace
// draws what it then holds. Raising restSerial_ cancels the other pending stop steps, and the new
// time keeps a quick second tap from skipping the text just revealed.
void GameScript::BottleStoped() {
  bottleStopped();
  showFace();
  restSerial_++;
  cardShownAt_ = eng::time().realTime;
  eng::device().vibrate(40);
}

void GameScript::update() {
  // Comes before the early return, so that cards are dealt whatever the time scale is.
  if (waiting_) waitForCards();
  showUndo();
  if (!inGame || eng::time().timeScale != 1) return;
  Orientation o = eng::device().orientation();
  if (o == Orientation::LandscapeLeft) eng::device().setOrientation(Orientation::LandscapeLeft);
  else if (o == Orientation::LandscapeRight) eng::device().setOrientation(Orientation::LandscapeRight);

  auto* body = bottleBody();
  // True on every frame the bottle rests, so each of them queues another step: at 30 frames a
  // second about 90 in 3 s. All hold the same serial, say 5; the first to act raises restSerial_
  // to 6 and the rest do nothing.
  if (spinBottle == Bottle::Rotate && body && body->angularVelocity == 0) {
    // _stopBottle: 3 s of game time, then stop unless the state moved on.
    int serial = restSerial_;
    eng::after(*this, 3.0f, [this, serial] {
      if (spinBottle != Bottle::No && serial == restSerial_) BottleStoped();
    });
  }
}

// Closes the panel when the game goes on. The card drawn along with it is already on the screen
// below, since chooseOneOption shows the face after opening the panel.
void GameScript::_hideNextPlayerToReadPanel() {
  if (nextPlayerToRead) {
    nextPlayerToRead->alpha = 0;
    nextPlayerToRead->blocksInput = false;
  }
  nextPlayerText = -1;
  panelPaused_ = false;
  eng::time().timeScale = 1;
}

void GameScript::addRuleButton() {
  if (!ruleField) return;
  // An empty rule is refused with an alert, and the panel stays open for another try.
  if (ruleField->text.empty()) {
    eng::device().alert(ReturnJSON::getTranslationForKey("alert_sorry"),
                        ReturnJSON::getTranslationForKey("alert_rule_empty"));
    return;
  }
  addOwnRule(ruleField->text);
  // A card taken back keeps the rule typed since.
  for (auto& kept : undo_) kept.addOwnRule(ruleField->text);
  // Cleared only after the rule has gone to the game and to each kept snapshot, as both read it
  // from this field.
  ruleField->text = "";
  if (auto* panel = gameObject().findChild("addRulePanel"))
    if (auto* g = panel->get<eng::PanelGroup>()) {
      g->alpha = 0;
      g->blocksInput = false;
    }
}

// Leaves a game without the end menu or the recap, unlike showEndOfGame. Clearing waiting_ matters
// when the player leaves during a wait: otherwise update would deal the deck once it arrived.
void GameScript::endGame() {
  inGame = false;
  waiting_ = false;
  if (panelPaused_) hideNextPlayerPanel();
  eng::device().setOrientation(Orientation::Portrait);
  eng::device().keepAwake(false);
}

void GameScript::setCategoriesPositions() {
  // Exactly one button must be left out, as there are four buttons and three slots. With an index
  // outside 0..3 none would be skipped, and the fourth would read past the end of slots.
  if (categoryIndex < 0 || categoryIndex > 3) return;
  eng::ObjectRef buttons[4] = {categ1, categ2, categ3, categ4};
  for (int i = 0; i < 4; i++) {
    auto* o = buttons[i].get();
    auto* g = o ? o->get<eng::PanelGroup>() : nullptr;
    if (!g) continue;
    bool shown = i != categoryIndex;
    g->alpha = shown ? 1 : 0;
    // A button made invisible must also stop taking input, or it could still be pressed unseen.
    g->blocksInput = shown;
  }
  eng::ObjectRef slots[3] = {pos1, pos2, pos3};
  int slot = 0;
  for (int i = 0; i < 4; i++) {
    if (i == categoryIndex) continue;
    auto* o = buttons[i].get();
    // The slot advances even when a button or marker is missing, so the others keep their places.
    // After category 1, categ1 goes to pos1, categ3 to pos2 and categ4 to pos3.
    auto* marker = slots[slot++].get();
    if (o && marker) o->setWorldPosition(marker->worldPosition());
  }
}

// Pairs members with the names the registry knows them by. Renaming a member breaks the build
// here, but the strings are not checked by the compiler. StartTheGame is registered as well as the
// category handlers; called directly, it starts whichever category was set last.
void registerGameScript() {
  eng::TypeBuilder<GameScript>("GameScript")
      .field<&GameScript::titleText>("titleText")
      .field<&GameScript::recapLabel>("recapLabel")
      .field<&GameScript::descriptionText>("descriptionText")
      .field<&GameScript::subdescriptionText>("subdescriptionText")
      .field<&GameScript::bottleImage>("bottleImage")
      .field<&GameScript::endGamePanel>("endGamePanel")
      .field<&GameScript::titleIcon>("titleIcon")
      .field<&GameScript::nextPlayerToRead>("nextPlayerToRead")
      .field<&GameScript::ruleField>("ruleField")
      .field<&GameScript::txt_up_nextPlayerToRead>("txt_up_nextPlayerToRead")
      .field<&GameScript::txt_down_nextPlayerToRead>("txt_down_nextPlayerToRead")
      .field<&GameScript::titleIconIpad>("titleIconIpad")
      .field<&GameScript::categoriesToScaleIpad>("categoriesToScaleIpad")
      .field<&GameScript::categ1>("categ1")
      .field<&GameScript::categ2>("categ2")
      .field<&GameScript::categ3>("categ3")
      .field<&GameScript::categ4>("categ4")
      .field<&GameScript::pos1>("pos1")
      .field<&GameScript::pos2>("pos2")
      .field<&GameScript::pos3>("pos3")
      .handler<&GameScript::StartGameCategoryScript>("StartGameCategoryScript")
      .handler<&GameScript::StartGameCategoryScript2>("StartGameCategoryScript2")
      .handler<&GameScript::StartGameCategoryScript3>("StartGameCategoryScript3")
      .handler<&GameScript::StartGameCategoryScript4>("StartGameCategoryScript4")
      .handler<&GameScript::StartGameCategoryScript2ENDGAME>("StartGameCategoryScript2ENDGAME")
      .handler<&GameScript::StartGameCategoryScript3ENDGAME>("StartGameCategoryScript3ENDGAME")
      .handler<&GameScript::StartGameCategoryScript4ENDGAME>("StartGameCategoryScript4ENDGAME")
      .handler<&GameScript::StartTheGame>("StartTheGame")
      .handler<&GameScript::ClickedDetected>("ClickedDetected")
      .handler<&GameScript::TapCard>("TapCard")
      .handler<&GameScript::_hideNextPlayerToReadPanel>("_hideNextPlayerToReadPanel")
      .handler<&GameScript::addRuleButton>("addRuleButton")
      .handler<&GameScript::endGame>("endGame")
      .field<&GameScript::undoButton>("undoButton")
      .handler<&GameScript::setCategoriesPositions>("setCategoriesPositions")
      .handler<&GameScript::Undo>("Undo");
}
