// Table mode: the control lays the card out twice, the far copy turned and
// saying what the near one says, both halves the same size; off puts the
// card back where it was; a reload keeps the mode with the game.
#include "Scripts/TableMode.h"
#include "game_fixture.h"
#include "platform/engine/layout.h"

namespace {

struct App : ShippedApp {
  explicit App(std::optional<std::string> session = std::nullopt) : ShippedApp("en-US", 2, session) {
    if (session) {
      h->frames(3);
      return;
    }
    h->tap("AcceptButton");
    EXPECT_TRUE(h->tap("StartButton"));
    EXPECT_TRUE(h->tap("Category1Button"));
    h->frames(2);
  }
  eng::GameObject* copy() const { return h->engine->scene().root().getInChildren<TableMode>()->copy.get(); }
};

}  // namespace

TEST(TableMode, TheCardTwiceTheFarCopyTurnedAndBackAgain) {
  App app;
  auto* title = app.h->find("CardTitle");
  auto* text = app.h->find("CardText");
  eng::RectTransform titleWas = title->rect(), textWas = text->rect();
  EXPECT_FALSE(app.copy()->activeSelf());
  app.h->run(0.4f);
  ASSERT_TRUE(app.h->tap("TableButton"));
  app.h->frames(2);
  ASSERT_TRUE(app.gs->tableMode);
  ASSERT_TRUE(app.copy()->activeSelf());
  EXPECT_EQ(app.copy()->rect().rotation.z, 180);
  EXPECT_EQ(app.h->find("TableButton")->get<eng::Button>()->label, "Table mode, for a device lying flat: on");
  for (int i = 0; i < 6; i++) {
    EXPECT_EQ(app.h->text("CopyTitle")->text, app.h->text("CardTitle")->text);
    EXPECT_EQ(app.h->text("CopyText")->text, app.h->text("CardText")->text);
    EXPECT_EQ(app.h->alpha("CopyText"), app.h->alpha("CardText"));
    app.h->run(0.4f);
    if (app.h->alpha("NextPlayer") > 0) app.h->tap("NextPlayerClose");
    app.h->tap("TapArea");
    if (auto* b = app.gs->bottleBody(); b && app.gs->spinBottle == Bottle::Rotate) {
      b->angularVelocity = 0;
      app.h->run(0.4f);
      app.h->tap("TapArea");
    }
    app.h->frames(2);
  }
  // The session record keeps the mode; a reload lays it out again.
  std::string record = *app.h->backend.session;
  EXPECT_NE(record.find("\"table\":true"), std::string::npos);
  {
    App again(record);
    ASSERT_TRUE(again.gs->tableMode);
    EXPECT_TRUE(again.copy()->activeSelf());
    EXPECT_EQ(again.h->text("CopyText")->text, again.h->text("CardText")->text);
  }
  app.h->run(0.4f);
  ASSERT_TRUE(app.h->tap("TableButton"));
  app.h->frames(2);
  EXPECT_FALSE(app.copy()->activeSelf());
  EXPECT_EQ(title->rect().pos, titleWas.pos);
  EXPECT_EQ(text->rect().size, textWas.size);
  EXPECT_EQ(app.h->backend.session->find("\"table\""), std::string::npos);
}
