// Each player's switches on the roster (the sheet, the mark, the hand-over
// to the game, the session record), removing a row with a moment to undo
// it, typing from row to row with Enter, and the line for fewer than two
// names. On the shipped scene, with taps as a player makes them.
#include "Scripts/CellScript.h"
#include "Scripts/PlayerSheet.h"
#include "Scripts/SessionKeeper.h"
#include "game_fixture.h"

namespace {

struct Roster : ShippedApp {
  explicit Roster(std::optional<std::string> session = std::nullopt, const char* lang = "en-US")
      : ShippedApp(lang, 1, std::move(session)) {
    h->tap("AcceptButton");
  }
  eng::GameObject* row(int i) { return roster->objects.at(std::size_t(i)).get(); }
  eng::Button* button(int i, int which) { return row(i)->getAllInChildren<eng::Button>().at(std::size_t(which)); }
  // A tap at the centre of an object; false when something else is on top there.
  bool tap(eng::GameObject& o) {
    eng::Vec2 s = o.rectSize();
    eng::Vec2 c = o.worldMatrix().apply({s.x / 2, s.y / 2});
    bool onTop = false;
    for (auto* x = h->engine->hitTest(c); x; x = x->parent())
      if (x == &o) onTop = true;
    h->tapAt(c);
    h->frames(1);
    return onTop;
  }
  bool tap(eng::Button* b) { return tap(b->gameObject()); }
  bool tap(const std::string& name) { return tap(*h->find(name)); }
  void names(const std::vector<std::string>& n) {
    while (roster->objects.size() < n.size()) roster->addPlayerStart();
    for (std::size_t i = 0; i < n.size(); i++) CellScript::nameText(roster->objects[i])->text = n[i];
    h->frames(1);
  }
  std::vector<std::string> shownNames() {
    std::vector<std::string> out;
    for (auto& r : roster->objects) out.push_back(CellScript::nameText(r)->text);
    return out;
  }
  bool marked(int i) { return row(i)->findChild("SettingsMark")->get<eng::PanelGroup>()->alpha > 0; }
  std::string state(const char* name) { return h->text(name)->text; }
};

}  // namespace

TEST(RosterSwitches, TheSheetSetsARowsSwitchesAndTheGameGetsThem) {
  Roster a;
  a.names({"Ana", "Ben", "Cleo"});
  EXPECT_EQ(a.button(0, 2)->label, "Settings for Ana");
  EXPECT_FALSE(a.marked(0));

  ASSERT_TRUE(a.tap(a.button(0, 2)));
  EXPECT_EQ(a.h->alpha("PlayerSheet"), 1);
  EXPECT_EQ(a.state("SheetTitle"), "Ana");
  EXPECT_EQ(a.state("AlcoholState"), "On");
  EXPECT_EQ(a.state("TogetherState"), "Nobody");
  ASSERT_TRUE(a.tap("AlcoholSwitch"));
  ASSERT_TRUE(a.tap("FlirtySwitch"));
  EXPECT_EQ(a.state("AlcoholState"), "Off");
  EXPECT_EQ(a.h->find("AlcoholSwitch")->get<eng::Button>()->label, "Drinks alcohol: Off");
  // Together with: the next row in turn, then the next, then nobody again.
  ASSERT_TRUE(a.tap("TogetherSwitch"));
  EXPECT_EQ(a.state("TogetherState"), "Ben");
  ASSERT_TRUE(a.tap("TogetherSwitch"));
  EXPECT_EQ(a.state("TogetherState"), "Cleo");
  ASSERT_TRUE(a.tap("SheetDone"));
  EXPECT_EQ(a.h->alpha("PlayerSheet"), 0);
  EXPECT_TRUE(a.marked(0)) << "the row shows that something is set";
  EXPECT_TRUE(a.marked(2)) << "being together is mutual";
  EXPECT_FALSE(a.marked(1));

  // Cleo's sheet shows Ana; linking Cleo to Ben lets Ana go.
  ASSERT_TRUE(a.tap(a.button(2, 2)));
  EXPECT_EQ(a.state("TogetherState"), "Ana");
  ASSERT_TRUE(a.tap("TogetherSwitch"));
  EXPECT_EQ(a.state("TogetherState"), "Ben");
  a.h->tapAt({8, 8});  // outside the box: closes the sheet
  a.h->frames(1);
  EXPECT_EQ(a.h->alpha("PlayerSheet"), 0);
  EXPECT_FALSE(a.roster->switchesOf(a.roster->objects[0]).partner);

  // A new name keeps the row's switches; the game gets them beside the names.
  CellScript::nameText(a.roster->objects[0])->text = "Anabel";
  ASSERT_TRUE(a.tap("StartButton"));
  EXPECT_EQ(a.gs->playersName, (std::vector<std::string>{"Anabel", "Ben", "Cleo"}));
  ASSERT_EQ(a.gs->playersSwitches.size(), 3u);
  EXPECT_EQ(a.gs->playersSwitches[0], (PlayerSwitches{false, false, true, -1}));
  EXPECT_EQ(a.gs->playersSwitches[1], (PlayerSwitches{true, true, true, 2}));
  EXPECT_EQ(a.gs->playersSwitches[2], (PlayerSwitches{true, true, true, 1}));
}

TEST(RosterSwitches, PartnersCountByNamedRowsAndTheSessionKeepsEverything) {
  std::string record;
  {
    Roster a;
    a.names({"Ana", "", "Cleo", "Dan"});
    auto s = a.roster->switchesOf(a.roster->objects[3]);
    s.contact = false;
    s.partner = a.roster->objects[0];
    a.roster->setSwitches(a.roster->objects[3], s);
    ASSERT_TRUE(a.tap("StartButton"));
    // Dan is the third name: Ana's partner is index 2 of the names.
    EXPECT_EQ(a.gs->playersSwitches[0].partner, 2);
    EXPECT_EQ(a.gs->playersSwitches[2], (PlayerSwitches{true, true, false, 0}));
    a.h->frames(2);
    record = *a.h->backend.session;
  }
  Roster b(record);
  EXPECT_EQ(b.shownNames(), (std::vector<std::string>{"Ana", "", "Cleo", "Dan"}));
  EXPECT_EQ(b.roster->switchesOf(b.roster->objects[0]).partner, b.roster->objects[3]);
  EXPECT_FALSE(b.roster->switchesOf(b.roster->objects[3]).contact);
  EXPECT_EQ(b.gs->playersSwitches[2], (PlayerSwitches{true, true, false, 0})) << "handed to the game again";

  // A record with a one-sided link or a bad entry keeps the names, all on.
  std::string odd = record;
  auto at = odd.find("\"switches\"");
  ASSERT_NE(at, std::string::npos);
  odd = odd.substr(0, at) + R"("switches":[[true,true,true,2],"bad"]})";
  Roster c(odd);
  EXPECT_EQ(c.shownNames().size(), 4u);
  for (auto& r : c.roster->objects) EXPECT_TRUE(c.roster->switchesOf(r).isDefault());
}

TEST(RosterUndo, ARemovedRowComesBackWithItsNameSwitchesAndPlace) {
  Roster a;
  a.names({"Ana", "Ben", "Cleo"});
  auto s = a.roster->switchesOf(a.roster->objects[1]);
  s.alcohol = false;
  s.partner = a.roster->objects[2];
  a.roster->setSwitches(a.roster->objects[1], s);

  ASSERT_TRUE(a.tap(a.button(1, 0)));
  a.h->frames(1);
  EXPECT_EQ(a.shownNames(), (std::vector<std::string>{"Ana", "Cleo"}));
  EXPECT_EQ(a.h->alpha("RemovedToast"), 1);
  EXPECT_EQ(a.state("RemovedText"), "Ben removed");
  EXPECT_FALSE(a.roster->switchesOf(a.roster->objects[1]).partner) << "Cleo is with nobody meanwhile";

  ASSERT_TRUE(a.tap("RemovedUndoButton"));
  EXPECT_EQ(a.shownNames(), (std::vector<std::string>{"Ana", "Ben", "Cleo"}));
  EXPECT_EQ(a.h->alpha("RemovedToast"), 0);
  EXPECT_EQ(a.button(1, 0)->gameObject().name(), "2") << "the rows are numbered again";
  EXPECT_EQ(a.button(2, 1)->gameObject().name(), "3");
  EXPECT_EQ(a.h->find("List")->child(1), a.row(1)) << "in its place on screen too";
  auto back = a.roster->switchesOf(a.roster->objects[1]);
  EXPECT_FALSE(back.alcohol);
  EXPECT_EQ(back.partner, a.roster->objects[2]);
  EXPECT_EQ(a.roster->switchesOf(a.roster->objects[2]).partner, a.roster->objects[1]);

  // Five seconds on, the removal is final.
  ASSERT_TRUE(a.tap(a.button(0, 0)));
  EXPECT_EQ(a.state("RemovedText"), "Ana removed");
  a.h->run(5.2f);
  EXPECT_EQ(a.h->alpha("RemovedToast"), 0);
  a.roster->undoRemove();
  EXPECT_EQ(a.shownNames(), (std::vector<std::string>{"Ben", "Cleo"}));
}

TEST(RosterUndo, TheLineReadsInFrenchToo) {
  Roster a(std::nullopt, "fr-FR");
  a.names({"Ana", ""});
  ASSERT_TRUE(a.tap(a.button(0, 0)));
  EXPECT_EQ(a.state("RemovedText"), "Ana ne joue plus");
  EXPECT_EQ(a.button(0, 2)->label, "Réglages de la personne 1");
  a.names({"Inès"});
  EXPECT_EQ(a.button(0, 2)->label, "Réglages d’Inès");
  ASSERT_TRUE(a.tap(a.button(0, 0)));
  EXPECT_EQ(a.state("RemovedText"), "Inès ne joue plus");
}

TEST(RosterTyping, EnterGoesToTheNextRowThenToStart) {
  Roster a;
  a.roster->addPlayerStart();
  a.h->frames(1);
  // A tap anywhere on the name opens it.
  ASSERT_TRUE(a.tap(*a.row(0)->findChild("NameField")));
  EXPECT_TRUE(a.h->backend.keyboardShown);
  a.h->type("Ana");
  EXPECT_TRUE(CellScript::Enter());
  EXPECT_EQ(CellScript::nameText(a.roster->objects[0])->text, "Ana") << "what was typed stays";
  EXPECT_EQ(a.roster->rowBeingEdited(), a.roster->objects[1]);
  a.h->type("Ben");
  EXPECT_TRUE(CellScript::Enter());
  a.h->type("Cleo");
  EXPECT_TRUE(CellScript::Enter());
  EXPECT_FALSE(a.h->backend.keyboardShown);
  EXPECT_EQ(a.h->backend.focused, "StartButton");
  EXPECT_EQ(a.shownNames(), (std::vector<std::string>{"Ana", "Ben", "Cleo"}));
  EXPECT_FALSE(CellScript::Enter()) << "nothing is being typed";
}

TEST(RosterTyping, FewerThanTwoNamesStartsWithALine) {
  Roster a;
  EXPECT_EQ(a.state("FewNames"), "Cards that name players need two names.");
  a.names({"Ana"});
  EXPECT_NE(a.state("FewNames"), "");
  a.names({"Ana", "Ben"});
  EXPECT_EQ(a.state("FewNames"), "");
  a.names({"Ana", ""});
  ASSERT_TRUE(a.tap("StartButton"));
  EXPECT_EQ(a.h->alpha("CategoriesPanel"), 1) << "Start still works";
}
