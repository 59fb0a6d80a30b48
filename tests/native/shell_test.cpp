// The app shell around the game: the roster, the panels and the moves
// between them, the category page, the translated labels, the rate-me prompt,
// sharing, the privacy notice and the consent start-up. Everything is driven
// through the harness on the shell fixture scene and its data folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Scripts/ButtonActions.h"
#include "Scripts/CategoriesPanelScript.h"
#include "Scripts/CellScript.h"
#include "Scripts/GameScript.h"
#include "Scripts/TableScript.h"
#include "Scripts/register.h"
#include "_ads/Advertisements.h"
#include "platform/native/harness.h"
#include "settings.h"

namespace fs = std::filesystem;
using eng::Orientation;

namespace {

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string and no exception, so a wrong path first shows in whatever the caller does with the text.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A preference file of its own for each test that restarts the app.
fs::path freshPrefsFile() {
  // The counter runs on for the whole process, so a test that asks for a file in every round of a
  // loop gets a different one each time. The process id in the directory name keeps test programs
  // running side by side apart.
  static int n = 0;
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  fs::path dir = fs::temp_directory_path() / ("clinko-shell-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::path p = dir / (std::string(info->name()) + "-" + std::to_string(n++) + ".prefs");
  // Only the path is handed out. A file left by an earlier process with the same id is deleted, so
  // the first launch on this path finds nothing stored; removing a file that does not exist is no
  // error.
  fs::remove(p);
  return p;
}

// The stream is a temporary: it is flushed and closed at the end of the statement, so an App built
// on the next line reads the complete file.
void writePrefs(const fs::path& file, const std::map<std::string, int>& values) {
  std::ofstream(file, std::ios::binary) << eng::Prefs::serialise(values);
}

// Depth first, inactive objects included (the harness finds active ones only).
eng::GameObject* findAny(const eng::GameObject& from, const std::string& name) {
  // The name of the starting object itself is not compared, and the first match in tree order
  // wins. A name that occurs once per row, such as Placeholder, therefore gives the topmost row's
  // object.
  for (std::size_t i = 0; i < from.childCount(); i++) {
    eng::GameObject* c = from.child(i);
    if (!c) continue;
    if (c->name() == name) return c;
    if (auto* found = findAny(*c, name)) return found;
  }
  // A name found nowhere gives null. App::panel and App::text use the result directly, so the
  // names passed to them must exist in the scene.
  return nullptr;
}

// What a test may change about a launch. Each factory below sets one field and leaves the others
// at their defaults, so a test that needs two settings has to fill in the struct itself.
struct Launch {
  std::string language = "en-US";
  std::string model = "Phone";
  fs::path prefsFile;
  std::function<void(eng::Harness&)> beforeLoad;  // runs on the fresh engine, before the scene loads

  static Launch lang(std::string v) {
    Launch l;
    l.language = std::move(v);
    return l;
  }
  static Launch onModel(std::string v) {
    Launch l;
    l.model = std::move(v);
    return l;
  }
  static Launch prefs(fs::path v) {
    Launch l;
    l.prefsFile = std::move(v);
    return l;
  }
  static Launch setUp(std::function<void(eng::Harness&)> v) {
    Launch l;
    l.beforeLoad = std::move(v);
    return l;
  }
};

// The app on the shell fixture scene, after its start hooks have run.
struct App {
  // The order matters: the options go into the harness, beforeLoad then changes the services of
  // the new engine, and only after that does the scene load and its hooks read them.
  explicit App(const Launch& l = {}) {
    registerGameTypes();
    GameScript::inGame = false;  // a static: nothing carries over from another test
    eng::HarnessOptions o;
    o.dataRoot = CLINKO_TEST_FIXTURES "/data";
    o.language = l.language;
    o.model = l.model;
    o.prefsFile = l.prefsFile;
    h = std::make_unique<eng::Harness>(o);
    if (l.beforeLoad) l.beforeLoad(*h);
    // A constructor cannot use the ASSERT macros, which return from the function. A failed load is
    // therefore reported here while the test runs on, so the first failure in the output is the
    // one to look at.
    std::string err = h->load(readFile(CLINKO_TEST_FIXTURES "/shell_scene.json"));
    EXPECT_EQ(err, "");
    h->frames(2);  // the start hooks, then those of the rows they added
  }

  eng::Harness& harness() { return *h; }
  // This and the next two go through the harness's find, which sees active objects only. The
  // references point into the harness and end with the App.
  CellScript& roster() { return *h->find("List")->get<CellScript>(); }
  GameScript& game() { return *h->find("GamePanel")->get<GameScript>(); }
  ButtonActions& shell() { return *h->find("Shell")->get<ButtonActions>(); }
  eng::Services& services() { return h->engine->services(); }
  eng::Time& time() { return h->engine->time(); }
  // Unlike the accessors above, this and text() also reach inactive objects, so a test can read a
  // panel or label that is not on screen.
  eng::PanelGroup& panel(const std::string& name) {
    return *findAny(h->engine->scene().root(), name)->get<eng::PanelGroup>();
  }
  const std::string& text(const std::string& name) {
    return findAny(h->engine->scene().root(), name)->get<eng::Text>()->text;
  }

  void answerNotice() { EXPECT_TRUE(h->tap("Accept")); }

  // Minutes of running time in long frames (ten seconds, then the rest), to
  // keep the waits quick; whole seconds add up exactly.
  void wait(int seconds) {
    float step = h->options.step;
    // For example, wait(195) runs nineteen frames of ten seconds and one of five, and wait(6) a
    // single frame of six. Zero or less runs no frame. The usual step is put back afterwards,
    // because later frame counts in a test rely on it.
    for (int left = seconds; left > 0; left -= 10) {
      h->options.step = float(std::min(left, 10));
      h->frames(1);
    }
    h->options.step = step;
  }

  // A tap at the centre of an object, as the player makes it; false when
  // something else lies on top of it there.
  bool tap(eng::GameObject* o) {
    if (!o) return false;
    eng::Vec2 s = o->rectSize();
    // Half the size is the centre in the object's own space; its world matrix turns that into the
    // canvas point used for both the hit test and the tap.
    eng::Vec2 c = o->worldMatrix().apply({s.x / 2, s.y / 2});
    bool onTop = false;
    // The hit is usually a label or image inside the object, so the walk goes up through the
    // parents and counts the object as hit when it is one of them. This has to happen before the
    // tap, which may remove the object, as a row's remove button does.
    for (auto* x = h->engine->hitTest(c); x; x = x->parent())
      if (x == o) onTop = true;
    // The tap is sent even when something else lies on top, so whatever is there receives it. A
    // caller that expects to reach the object must check the result.
    h->tapAt(c);
    return onTop;
  }

  // Rows are counted from 1, as their buttons are named, while the list starts at 0. A row number
  // outside the list throws from at() and so fails the test.
  eng::GameObject* row(int k) { return roster().objects.at(std::size_t(k - 1)).get(); }
  // Button 0 removes, button 1 edits.
  eng::GameObject* rowButton(int k, int which) {
    return &row(k)->getAllInChildren<eng::Button>().at(std::size_t(which))->gameObject();
  }
  // The second text below the row is the one that holds the player's name; the tests read and
  // write it by this position, so adding a text before it in the row would break them.
  eng::Text* nameLabel(int k) { return row(k)->getAllInChildren<eng::Text>().at(1); }
  // Names the first rows directly, without the keyboard.
  void setNames(const std::vector<std::string>& names) {
    // Fewer names than rows leave the remaining rows as they were; more names than rows throw from
    // row().
    for (std::size_t k = 0; k < names.size(); k++) nameLabel(int(k) + 1)->text = names[k];
  }
  // From the launch to the decks: the notice answered, the players named, Start.
  bool toDecks(const std::vector<std::string>& names) {
    // The notice must go first, since it covers the Start button. The result tells only whether
    // the Start tap landed; the check of the notice is reported inside answerNotice().
    answerNotice();
    setNames(names);
    return h->tap("StartButton");
  }
  std::vector<std::string> names() {
    std::vector<std::string> out;
    // Rows without a name are included as empty strings, so the result has one entry per row. The
    // list the game receives leaves them out.
    for (int k = 1; k <= int(roster().objects.size()); k++) out.push_back(nameLabel(k)->text);
    return out;
  }
  std::vector<std::string> buttonNames() {
    std::vector<std::string> out;
    // With two rows of two buttons the result is 1, 1, 2, 2: the number of the row, once for each
    // of its buttons. The tests use this to see that numbering has no gaps.
    for (int k = 1; k <= int(roster().objects.size()); k++)
      for (auto* b : row(k)->getAllInChildren<eng::Button>()) out.push_back(b->gameObject().name());
    return out;
  }
  // The frame between typing and closing is needed: a row copies the keyboard's text while frames
  // run and stops once the keyboard is closed, so without it the name would be lost. The result
  // tells whether the tap landed, not whether a row was added.
  bool addRowWithName(const std::string& name) {
    bool ok = h->tap("AddPlayer");
    h->type(name);
    h->frames(1);
    h->closeKeyboard();
    h->frames(1);
    return ok;
  }

  // The App owns the whole engine, so leaving its scope ends that run. Tests that restart the app
  // put the first App in a block of its own for this reason.
  std::unique_ptr<eng::Harness> h;
};

// Searching backwards from position 0 can match only at the very start, so this is a prefix test
// that does not scan the rest of the line.
std::vector<std::string> linesStartingWith(const eng::Harness& h, const std::string& prefix) {
  std::vector<std::string> out;
  for (auto& l : h.engine->logLines())
    if (l.rfind(prefix, 0) == 0) out.push_back(l);
  return out;
}

}  // namespace

// ---- launch ----

TEST(ShellLaunch, TwoRowsDisclaimerAndNotice) {
  App app;
  auto& h = app.harness();
  auto& log = h.engine->logLines();
  // The second search begins at the line found by the first, so a log with 2 before 1 and no later
  // 2 fails.
  auto one = std::find(log.begin(), log.end(), "1");
  ASSERT_NE(one, log.end());
  EXPECT_NE(std::find(one, log.end(), "2"), log.end()) << "rows are logged as 1, then 2";

  ASSERT_EQ(h.backend.alerts.size(), 1u);
  EXPECT_EQ(h.backend.alerts[0].first, "");
  EXPECT_EQ(h.backend.alerts[0].second, "Play responsibly!");

  EXPECT_EQ(app.roster().objects.size(), 2u);
  EXPECT_EQ(app.buttonNames(), (std::vector<std::string>{"1", "1", "2", "2"}));
  EXPECT_EQ(app.text("Best"), "Best with 3 to 10 players");
  EXPECT_EQ(h.backend.keyboardOpens, 0);

  EXPECT_TRUE(h.find("Notice"));
  EXPECT_FLOAT_EQ(h.alpha("Notice"), 1);
  EXPECT_EQ(app.text("NoticeText"), "We respect your privacy.");
  EXPECT_FLOAT_EQ(h.alpha("StartPanel"), 1);
  EXPECT_FLOAT_EQ(h.alpha("CategoriesPanel"), 0);
  EXPECT_FLOAT_EQ(h.alpha("GamePanel"), 0);
  EXPECT_FLOAT_EQ(h.alpha("RateMe"), 0);

  // The notice lies over the start panel until it is answered.
  EXPECT_FALSE(h.tap("AddPlayer"));
  app.answerNotice();
  EXPECT_FALSE(h.find("Notice"));
  // The count of three after this tap also shows that the earlier tap, made while the notice was
  // up, added nothing: two rows from the start and one from here.
  EXPECT_TRUE(h.tap("AddPlayer"));
  EXPECT_EQ(app.roster().objects.size(), 3u);
}

// ---- labels ----

// The harness starts the app as the page does: the scene, then a start frame
// that draws nothing, then the canvas fitted to the screen. The menus are
// portrait: the start asks for it even when the screen shows it already, so
// that the page knows which side the game wants.
TEST(ShellLaunch, TheRealStartUpAsksForPortraitAndDrawsNothing) {
  for (Orientation held : {Orientation::Portrait, Orientation::LandscapeLeft}) {
    SCOPED_TRACE(int(held));
    registerGameTypes();
    GameScript::inGame = false;
    eng::HarnessOptions o;
    o.dataRoot = CLINKO_TEST_FIXTURES "/data";
    eng::Harness h(o);
    // Turning the screen is itself a request, so the list is cleared on the next line; what
    // remains after loading comes from the app alone.
    if (held != Orientation::Portrait) h.backend.requestOrientation(held);
    h.backend.orientationRequests.clear();
    // The harness is used directly here because App runs two frames in its constructor, and the
    // count of drawn frames would no longer be zero.
    ASSERT_EQ(h.load(readFile(CLINKO_TEST_FIXTURES "/shell_scene.json")), "");
    EXPECT_EQ(h.backend.orientationRequests, std::vector<Orientation>{Orientation::Portrait});
    // The canvas has its portrait size in both rounds, so the app's request has taken effect by
    // the time the canvas is fitted, even on a screen that began in landscape.
    EXPECT_EQ(h.engine->scene().canvasSize, (eng::Vec2{360, 640}));
    EXPECT_FALSE(h.backend.alerts.empty()) << "the start hooks ran (the disclaimer)";
    EXPECT_EQ(h.backend.presents, 0) << "the start frame draws nothing";
    h.frames(1);
    EXPECT_EQ(h.backend.presents, 1);
  }
}

TEST(ShellLabels, FollowTheDeviceLanguage) {
  struct Case {
    const char* language;
    std::map<std::string, std::string> labels;
  };
  // Only the labels listed are checked, and the French list is shorter than the English one. A new
  // label needs its own entry here to be covered.
  const Case cases[] = {
      {"en-US",
       {{"CloseRuleLabel", "Close"},
        {"RateCloseLabel", "Close"},
        {"AddLabel", "Add a player"},
        {"StartLine1", "Let's play"},
        {"StartLine2", "Choose a deck"},
        {"MakeRuleLabel", "Make a rule"},
        {"EndTitle", "Game over!"},
        {"EndUnlock", "Try another deck:"},
        {"EndButtonText", "Back"},
        {"RateMe", "Having fun?"},
        {"RateDesc", "Rate us, please."},
        {"RateButtonText", "Rate"},
        {"RateNeverText", "Don't ask again"},
        {"Placeholder", "Player name"},
        {"Cat1Title", "Warm-Up"},
        {"Cat1Desc", "Warm-up deck"},
        {"Cat2Title", "Party Time"},
        {"Cat2Desc", "Party deck"},
        {"Cat3Title", "Hot"},
        {"Cat3Desc", "Hot deck"},
        {"Cat4Title", "Third Half"},
        {"Cat4Desc", "After-match deck"},
        {"E1Title", "Warm-Up"},
        {"E1Desc", "Warm-up deck"},
        {"E2Title", "Party Time"},
        {"E2Desc", "Party deck"},
        {"E3Title", "Hot"},
        {"E3Desc", "Hot deck"},
        {"E4Title", "Third Half"},
        {"E4Desc", "After-match deck"}}},
      {"fr-FR",
       {{"CloseRuleLabel", "Fermer"},
        {"RateCloseLabel", "Fermer"},
        {"AddLabel", "Ajouter un joueur"},
        {"StartLine1", "On joue"},
        {"StartLine2", "Choisis un paquet"},
        {"MakeRuleLabel", "Crée une règle"},
        {"EndTitle", "Fin de partie !"},
        {"EndUnlock", "Essaie un autre paquet :"},
        {"EndButtonText", "Retour"},
        {"RateMe", "Tu t'amuses ?"},
        {"RateDesc", "Note-nous, stp."},
        {"RateButtonText", "Noter"},
        {"RateNeverText", "Ne plus demander"},
        {"Placeholder", "Nom du joueur"},
        {"Cat1Title", "Échauffement"},
        {"Cat2Desc", "Paquet soirée"},
        // The French title of category 4 is fixed, whatever the table holds.
        {"Cat4Title", "3<size=10>EME</size> MI-TEMPS"},
        {"Cat4Desc", "Paquet d'après-match"},
        {"E4Title", "3<size=10>EME</size> MI-TEMPS"},
        {"E4Desc", "Paquet d'après-match"},
        {"E1Title", "Échauffement"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    App app(Launch::lang(c.language));
    // The labels lie on panels that are mostly hidden at launch, which is why they are read with
    // App::text. Placeholder exists in every row; the first row's is the one compared.
    for (auto& [name, text] : c.labels) EXPECT_EQ(app.text(name), text) << name;
    // The first text below skips an inactive child.
    EXPECT_EQ(app.text("AddHidden"), "hidden");
  }
  App fr(Launch::lang("fr-FR"));
  auto& h = fr.harness();
  for (auto* name : {"Cat4Title", "E4Title"}) {
    // The size tag splits the title into three pieces: the digit before it, the tagged letters at
    // size 10 and the rest. This shows that the markup is parsed and not drawn as text.
    auto spans = h.text(name)->spans();
    ASSERT_EQ(spans.size(), 3u) << name;
    EXPECT_EQ(spans[1].text, "EME");
    EXPECT_FLOAT_EQ(spans[1].size, 10);
    EXPECT_EQ(spans[2].text, " MI-TEMPS");
  }
}

// ---- roster ----

TEST(ShellRoster, AddsUpToTenRowsAndScrollsToTheNewOne) {
  App app;
  auto& h = app.harness();
  app.answerNotice();
  auto* view = h.find("Scroll Rect")->get<eng::ScrollView>();
  // Two rows exist from the launch, so i is the number of rows after the tap. Going from 3 to 10
  // makes eight taps, which is the number of keyboards expected below.
  for (int i = 3; i <= 10; i++) {
    ASSERT_TRUE(h.tap("AddPlayer")) << "row " << i;
    EXPECT_EQ(app.roster().objects.size(), std::size_t(i));
    EXPECT_TRUE(h.logHas(std::to_string(i)));
    h.frames(1);  // 0.05 s after the add the list is at the bottom
    if (i >= 7) {
      EXPECT_FLOAT_EQ(view->verticalNormalizedPosition(), 0) << "row " << i;
    }
  }
  EXPECT_EQ(h.backend.keyboardOpens, 8);
  EXPECT_EQ(h.backend.alerts.size(), 1u) << "only the disclaimer so far";
  auto* list = h.find("List");
  // New rows go in before the add control, which has to remain the last child of the list.
  EXPECT_EQ(list->child(list->childCount() - 1)->name(), "AddCell");

  std::vector<std::string> expected;
  for (int k = 1; k <= 10; k++) expected.insert(expected.end(), 2, std::to_string(k));
  EXPECT_EQ(app.buttonNames(), expected);

  // The eleventh is refused and opens no keyboard.
  ASSERT_TRUE(h.tap("AddPlayer"));
  h.frames(2);
  EXPECT_EQ(app.roster().objects.size(), 10u);
  ASSERT_EQ(h.backend.alerts.size(), 2u);
  EXPECT_EQ(h.backend.alerts[1], (std::pair<std::string, std::string>{"Sorry!", "You can add up to 10 players."}));
  EXPECT_EQ(h.backend.keyboardOpens, 8);
  // A refused row leaves no trace in the log: its number would be written only if a row had been
  // built.
  EXPECT_FALSE(h.logHas("11"));

  // Called directly, scrollDown puts the view at the middle, not at the bottom where adding a row
  // leaves it, so the two must not be swapped for each other.
  h.find("StartPanel")->get<TableScript>()->scrollDown();
  EXPECT_FLOAT_EQ(view->verticalNormalizedPosition(), 0.5f);
}

TEST(ShellRoster, AddingScrollsToTheBottomAFiftiethOfASecondLater) {
  App app;
  auto& h = app.harness();
  app.answerNotice();
  // With the two rows from the launch this makes eight, which leaves room under the limit of ten
  // for the one added below.
  for (int i = 0; i < 6; i++) app.addRowWithName("");
  auto* view = h.find("Scroll Rect")->get<eng::ScrollView>();
  // The view is moved to the top first; it would otherwise still be at the bottom from the earlier
  // adds and the scroll could not be seen.
  view->setVerticalNormalizedPosition(1);
  app.roster().addPlayerStart();
  h.frames(1);  // 1/30 s
  EXPECT_FLOAT_EQ(view->verticalNormalizedPosition(), 1);
  // After one frame, about 0.033 s, the view has not moved; after the second, about 0.067 s, it
  // has. A delay shorter than one frame or longer than two would fail here.
  h.frames(1);
  EXPECT_FLOAT_EQ(view->verticalNormalizedPosition(), 0);

  // Removing a row does not scroll.
  view->setVerticalNormalizedPosition(1);
  ASSERT_TRUE(app.tap(app.rowButton(1, 0)));
  h.frames(3);
  EXPECT_FLOAT_EQ(view->verticalNormalizedPosition(), 1);
}

TEST(ShellRoster, EditCopiesTheKeyboardFrameByFrame) {
  App app;
  auto& h = app.harness();
  app.answerNotice();
  auto* placeholderPanel = app.row(1)->findChild("Placeholder")->get<eng::PanelGroup>();
  EXPECT_FLOAT_EQ(placeholderPanel->alpha, 1);

  ASSERT_TRUE(app.tap(app.rowButton(1, 1)));
  EXPECT_TRUE(h.logHas("Edit"));
  EXPECT_EQ(h.backend.keyboardOpens, 1);
  EXPECT_TRUE(h.backend.keyboardShown);
  EXPECT_EQ(h.backend.keyboard, "");
  // Opening the editor empties the hint's text at once, before anything is typed, whereas its
  // panel is expected to be transparent once a name is there.
  EXPECT_EQ(app.row(1)->findChild("Placeholder")->get<eng::Text>()->text, "");

  h.type("A");
  h.frames(1);
  EXPECT_EQ(app.nameLabel(1)->text, "A");
  // The harness replaces the whole keyboard text and does not append to it, so the label goes from
  // A to Ana and not to AAna.
  h.type("Ana");
  h.frames(1);
  EXPECT_EQ(app.nameLabel(1)->text, "Ana");
  EXPECT_FLOAT_EQ(placeholderPanel->alpha, 0);
  h.closeKeyboard();
  // The keyboard's text still changes here, but the row has stopped following it. The two frames
  // give a copy that was still running the chance to show itself.
  h.type("changed after closing");
  h.frames(2);
  EXPECT_EQ(app.nameLabel(1)->text, "Ana");

  ASSERT_TRUE(app.tap(app.rowButton(2, 1)));
  h.type("Ben");
  h.frames(1);
  h.closeKeyboard();
  EXPECT_EQ(app.names(), (std::vector<std::string>{"Ana", "Ben"}));

  // The keyboard starts with the row's current name.
  ASSERT_TRUE(app.tap(app.rowButton(1, 1)));
  EXPECT_EQ(h.backend.keyboard, "Ana");
  h.type("Anabel");
  h.frames(1);
  h.closeKeyboard();
  EXPECT_EQ(app.names(), (std::vector<std::string>{"Anabel", "Ben"}));

  // A tap on the name itself opens it for typing, as the edit button does.
  int opens = h.backend.keyboardOpens;
  ASSERT_TRUE(app.tap(app.row(2)));
  EXPECT_EQ(h.backend.keyboardOpens, opens + 1);
  EXPECT_EQ(h.backend.keyboard, "Ben");
  h.closeKeyboard();

  // The add control types into the new row.
  app.addRowWithName("Cleo");
  EXPECT_EQ(app.names(), (std::vector<std::string>{"Anabel", "Ben", "Cleo"}));
}

// Every own rule opens a keyboard of its own; however many open after a
// roster row was edited, the row keeps the name typed into it.
TEST(ShellRoster, ARowKeepsItsNameAfterManyLaterKeyboards) {
  App app;
  auto& h = app.harness();
  app.answerNotice();
  ASSERT_TRUE(app.tap(app.rowButton(1, 1)));
  h.type("Ana");
  h.frames(1);
  // The keyboard of the row is left open and the new ones are opened straight on the device,
  // without the roster knowing. The row must notice that the text on screen is no longer its own.
  for (int i = 0; i < 20; i++) {
    h.engine->device().keyboardOpen("");
    h.type("rule " + std::to_string(i));
    h.frames(1);
  }
  EXPECT_EQ(app.nameLabel(1)->text, "Ana");
  // Closing comes last on purpose: a row that copied the text once more on closing would now read
  // rule 19.
  h.closeKeyboard();
  h.frames(1);
  EXPECT_EQ(app.nameLabel(1)->text, "Ana");
}

TEST(ShellRoster, RemoveRenumbersTheRowsBelow) {
  App app;
  auto& h = app.harness();
  app.answerNotice();
  app.addRowWithName("C");
  app.addRowWithName("D");
  // The launch rows are empty until here, since C and D were typed into rows 3 and 4. The four
  // rows now read A, B, C, D from top to bottom.
  app.setNames({"A", "B"});

  ASSERT_TRUE(app.tap(app.rowButton(2, 0)));
  h.frames(1);
  EXPECT_EQ(app.names(), (std::vector<std::string>{"A", "C", "D"}));
  EXPECT_EQ(app.buttonNames(), (std::vector<std::string>{"1", "1", "2", "2", "3", "3"}));
  EXPECT_EQ(h.find("List")->childCount(), 4u) << "three rows and the add cell";

  // The renumbered buttons reach their rows.
  ASSERT_TRUE(app.tap(app.rowButton(3, 1)));
  // D was typed into the fourth row and is now reached through the third row's button, so the
  // number on a button has to follow the row's place in the list.
  EXPECT_EQ(h.backend.keyboard, "D");

  // Removing the row being edited: typing reaches no row any more.
  ASSERT_TRUE(app.tap(app.rowButton(3, 0)));
  // The keyboard is still open although its row is gone, so a copy that kept hold of the removed
  // row would fail in the following frames.
  h.type("lost");
  h.frames(2);
  EXPECT_EQ(app.names(), (std::vector<std::string>{"A", "C"}));

  // A selection that names no row changes nothing.
  ASSERT_TRUE(app.tap(app.row(1)));  // selects the field, named "Row"
  // Both handlers work from the current selection and expect the number of a row as its name. Row
  // is no number, so neither may touch the list.
  app.roster().removePlayer();
  app.roster().editPlayerName();
  h.frames(1);
  EXPECT_EQ(app.names(), (std::vector<std::string>{"A", "C"}));
  // One line comes from the tap on the third row's edit button and one from the direct call just
  // above. The tap on the name field opens the keyboard without writing this line.
  EXPECT_EQ(h.logCount("Edit"), 2u) << "the handler still logs";

  // The first row is removed each time: after a removal the next one moves up and becomes row 1,
  // so the loop empties the list without tracking numbers.
  for (int rows = 2; rows > 0; rows--) {
    ASSERT_TRUE(app.tap(app.rowButton(1, 0)));
    h.frames(1);
  }
  ASSERT_TRUE(app.roster().objects.empty());
  ASSERT_TRUE(h.tap("StartButton"));
  EXPECT_TRUE(app.game().playersName.empty());
  EXPECT_EQ(app.game().playersCount, 0);
  EXPECT_TRUE(h.logHas("objects count = 0"));
}

TEST(ShellRoster, ANameSpelledLikeAPlaceholderStaysAsTyped) {
  App app;
  auto& h = app.harness();
  app.answerNotice();
  ASSERT_TRUE(app.addRowWithName("xx1"));
  h.frames(2);
  // The two launch rows were never named and read as empty strings, while the typed text stays
  // untouched. Only what the player entered may reach the game, whatever it looks like.
  EXPECT_EQ(app.names(), (std::vector<std::string>{"", "", "xx1"}));
  ASSERT_TRUE(h.tap("StartButton"));
  EXPECT_EQ(app.game().playersName, (std::vector<std::string>{"xx1"}));
}

TEST(ShellRoster, StartHandsTheNonEmptyNamesToTheGame) {
  App app;
  auto& h = app.harness();
  app.answerNotice();
  app.nameLabel(1)->text = "Ana";
  app.addRowWithName("  ");  // spaces count as a name
  ASSERT_EQ(app.names(), (std::vector<std::string>{"Ana", "", "  "}));
  ASSERT_TRUE(h.tap("StartButton"));
  EXPECT_EQ(app.game().playersName, (std::vector<std::string>{"Ana", "  "}));
  // The count is the number of rows and includes the unnamed one, while the list of names leaves
  // it out: three rows, two names. Code that walks the names must use the size of that list.
  EXPECT_EQ(app.game().playersCount, 3);
  EXPECT_TRUE(h.logHas("objects count = 3"));
  EXPECT_TRUE(h.logHas("3"));

  // Back on the start panel, a second press builds a fresh list.
  ASSERT_TRUE(h.tap("BackButton"));
  app.nameLabel(2)->text = "Ben";
  ASSERT_TRUE(h.tap("StartButton"));
  // Had the second press added to the old list, there would be five names. The order follows the
  // rows, so Ben lands between the two from the first press.
  EXPECT_EQ(app.game().playersName, (std::vector<std::string>{"Ana", "Ben", "  "}));
}

// ---- panels and navigation ----

TEST(ShellNavigation, ForwardAndBackWithTheirInputFlags) {
  App app;
  auto& h = app.harness();
  ASSERT_TRUE(app.toDecks({"Ana", "Ben"}));
  EXPECT_FLOAT_EQ(app.panel("StartPanel").alpha, 0);
  EXPECT_TRUE(app.panel("StartPanel").blocksInput) << "the start panel's input flag is never changed";
  EXPECT_FLOAT_EQ(app.panel("CategoriesPanel").alpha, 1);
  EXPECT_TRUE(app.panel("CategoriesPanel").blocksInput);

  ASSERT_TRUE(h.tap("BackButton"));
  EXPECT_FLOAT_EQ(app.panel("StartPanel").alpha, 1);
  EXPECT_FLOAT_EQ(app.panel("CategoriesPanel").alpha, 0);
  // The category panel gives up its input when it is left by the back button, so it no longer
  // takes taps meant for the start panel. Leaving it for a game goes another way, as checked
  // further down.
  EXPECT_FALSE(app.panel("CategoriesPanel").blocksInput);

  ASSERT_TRUE(h.tap("StartButton"));
  ASSERT_TRUE(h.tap("Category1"));
  EXPECT_TRUE(GameScript::inGame);
  EXPECT_EQ(app.game().categoryIndex, 0);
  EXPECT_EQ(h.backend.orientation(), Orientation::LandscapeLeft);
  EXPECT_FLOAT_EQ(app.panel("GamePanel").alpha, 1);
  EXPECT_TRUE(app.panel("GamePanel").blocksInput);
  EXPECT_FLOAT_EQ(app.panel("CategoriesPanel").alpha, 0);
  EXPECT_TRUE(app.panel("CategoriesPanel").blocksInput) << "only its alpha changes";
  EXPECT_FLOAT_EQ(app.panel("TitleIcon").alpha, 0);
  EXPECT_GE(app.game().cardsShown, 1);

  // The game panel lies in front and takes the taps: a bottle card's tap
  // spins the bottle, any other's draws the next card.
  int cards = app.game().cardsShown;
  // Which card comes first is not fixed, so the state is read before the tap and the test then
  // follows the matching branch. Reading it afterwards would always miss the value yes.
  bool bottle = app.game().spinBottle == "yes";
  ASSERT_TRUE(h.tap("TapArea"));
  EXPECT_TRUE(h.logHas("clicked detected"));
  if (bottle) {
    EXPECT_EQ(app.game().spinBottle, "rotate");
  } else {
    EXPECT_EQ(app.game().cardsShown, cards + 1);
  }

  ASSERT_TRUE(h.tap("AddRuleButton"));
  EXPECT_FLOAT_EQ(app.panel("addRulePanel").alpha, 1);
  EXPECT_TRUE(app.panel("addRulePanel").blocksInput);
  EXPECT_FLOAT_EQ(app.time().timeScale, 1) << "adding a rule does not pause";
  ASSERT_TRUE(h.tap("CloseRule"));
  EXPECT_FLOAT_EQ(app.panel("addRulePanel").alpha, 0);
  // The rule panel has to stop blocking as well as fade, or it would go on taking the taps meant
  // for the controls beneath it.
  EXPECT_FALSE(app.panel("addRulePanel").blocksInput);

  ASSERT_TRUE(h.tap("LeaveButton"));
  EXPECT_FALSE(GameScript::inGame);
  EXPECT_EQ(h.backend.orientation(), Orientation::Portrait);
  EXPECT_FLOAT_EQ(app.panel("CategoriesPanel").alpha, 1);
  EXPECT_FLOAT_EQ(app.panel("TitleIcon").alpha, 1);
  EXPECT_FLOAT_EQ(app.panel("GamePanel").alpha, 0);
  EXPECT_FALSE(app.panel("GamePanel").blocksInput);

  // These two are called directly, apart from any move between panels, to show that each one alone
  // sets the icon's visibility.
  app.shell().hideTitleIcon();
  EXPECT_FLOAT_EQ(app.panel("TitleIcon").alpha, 0);
  app.shell().showTitleIcon();
  EXPECT_FLOAT_EQ(app.panel("TitleIcon").alpha, 1);
}

TEST(ShellNavigation, IconsAreReLaidOnlyOnAnIpad) {
  struct Case {
    const char* model;
    bool relaid;
  };
  // The match depends on upper and lower case, and text after the name does not matter: the second
  // entry is re-laid, the third and fourth are not.
  const Case cases[] = {
      {"iPad", true}, {"iPad Pro (12.9-inch)", true}, {"ipad", false}, {"IPAD", false}, {"Phone", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    App app(Launch::onModel(c.model));
    for (auto* name : {"TitleIcon", "ShareButton"}) {
      auto& r = app.harness().find(name)->rect();
      if (c.relaid) {
        EXPECT_FLOAT_EQ(r.pos.x, 0);
        EXPECT_FLOAT_EQ(r.pos.y, 0);
        EXPECT_FLOAT_EQ(r.scale.x, 0.6f);
        EXPECT_FLOAT_EQ(r.scale.y, 0.6f);
        EXPECT_FLOAT_EQ(r.scale.z, 1);
      } else {
        // On other models the position from the scene must survive. A height other than zero
        // proves this because re-laying would set it to zero.
        EXPECT_NE(r.pos.y, 0) << name;
        EXPECT_FLOAT_EQ(r.scale.x, 1);
      }
    }
  }
}

TEST(ShellNavigation, SocialSdkStartUp) {
  struct Case {
    const char* what;
    bool initialisedBefore, fails;
    int initCallsAtAwake, activations;
    bool failureLogged;
  };
  const Case cases[] = {
      {"initialised by the shell", false, false, 1, 1, false},
      {"already initialised", true, false, 0, 1, false},
      {"initialisation fails", false, true, 1, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The service is prepared before the scene loads, since the early hook reads it during
    // loading. The lambda may hold the case by reference because it runs inside the App's
    // constructor.
    App app(Launch::setUp([&](eng::Harness& h) {
      h.engine->services().social.setInitializedForTest(c.initialisedBefore);
      h.engine->services().social.failInit = c.fails;
    }));
    app.harness().frames(3);
    // Whichever way the SDK came up, it is activated once; after a failed start it is not
    // activated at all.
    EXPECT_EQ(app.services().social.activations, c.activations);
    EXPECT_EQ(app.harness().logHas("Failed to initialize the social SDK"), c.failureLogged);
  }
  // What the early hook itself asks of the SDK, before any start hook runs.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    registerGameTypes();
    eng::HarnessOptions o;
    o.dataRoot = CLINKO_TEST_FIXTURES "/data";
    eng::Harness h(o);
    h.engine->services().social.setInitializedForTest(c.initialisedBefore);
    // Only the scene is loaded, without the start hooks and frames that App adds, so the counters
    // show what the early hook did by itself.
    ASSERT_EQ(h.loadScene(readFile(CLINKO_TEST_FIXTURES "/shell_scene.json")), "");  // no start hook yet
    EXPECT_EQ(h.engine->services().social.initCalls, c.initCallsAtAwake);
    // An SDK that is ready beforehand is activated on the spot. Otherwise the early hook only asks
    // for the start and the activation follows later: in the first case the count is 0 here and 1
    // after the frames above.
    EXPECT_EQ(h.engine->services().social.activations, c.initialisedBefore ? 1 : 0);
  }
}

TEST(ShellNavigation, HideCallbackPausesAndResumes) {
  App app;
  auto& social = app.services().social;
  social.notifyShown(false);
  EXPECT_FLOAT_EQ(app.time().timeScale, 0);
  social.notifyShown(true);
  EXPECT_FLOAT_EQ(app.time().timeScale, 1);
  app.time().timeScale = 0;  // paused for another reason, e.g. the next-player panel
  social.notifyShown(true);
  // Becoming visible sets the speed to 1 whatever it was before; the earlier value is not
  // remembered. A pause set for another reason therefore ends here too.
  EXPECT_FLOAT_EQ(app.time().timeScale, 1);
}

// ---- category page ----

TEST(ShellCategories, EachCategoryStartsAGame) {
  struct Case {
    const char* button;
    int page;
    int categoryIndex;
    const char* indicator;
  };
  const Case cases[] = {
      {"Category1", 0, 0, "page1"},
      {"Category2", 0, 1, "page1"},
      {"Category3", 1, 2, "page2"},
      {"Category4", 2, 3, "page3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    App app;
    auto& h = app.harness();
    ASSERT_TRUE(app.toDecks({"Ana"}));
    // A button can be tapped only on the page in view, and the first two categories share page 0.
    // The frame afterwards lets the view and its indicator follow before the tap.
    h.find("Pages")->get<eng::ScrollView>()->setPage(c.page);
    h.frames(1);
    EXPECT_EQ(h.find("PageIndex")->get<eng::Image>()->sprite, c.indicator);
    ASSERT_TRUE(h.tap(c.button));
    EXPECT_EQ(app.game().categoryIndex, c.categoryIndex);
    EXPECT_TRUE(GameScript::inGame);
    EXPECT_EQ(h.backend.orientation(), Orientation::LandscapeLeft);
    EXPECT_NE(app.game().lastCard.text, "") << "the first card is drawn";
    // The fixture's cards begin with the number of their deck, counted from 1, while the index
    // counts from 0: for index 2 the text must start with c3 and a space. This proves that the
    // right deck was loaded.
    EXPECT_EQ(app.game().lastCard.text.rfind("c" + std::to_string(c.categoryIndex + 1) + " ", 0), 0u)
        << app.game().lastCard.text;
    EXPECT_FLOAT_EQ(app.panel("GamePanel").alpha, 1);
    EXPECT_FLOAT_EQ(app.panel("CategoriesPanel").alpha, 0);
    EXPECT_EQ(app.game().playersName, (std::vector<std::string>{"Ana"}));
  }
}

TEST(ShellCategories, EndOfGameButtonStartsTheNextGameWithTheSamePlayers) {
  App app;
  auto& h = app.harness();
  ASSERT_TRUE(app.toDecks({"Ana", "Ben"}));
  ASSERT_TRUE(h.tap("Category1"));
  // The game is ended directly instead of playing through the deck. Start is not pressed again, so
  // the names expected below must have survived the end of the first game.
  app.game().endGame();
  h.find("CategoriesPanel")->get<CategoriesPanelScript>()->endGameCat2Press();
  EXPECT_EQ(app.game().categoryIndex, 1);
  EXPECT_TRUE(GameScript::inGame);
  EXPECT_FLOAT_EQ(app.panel("GamePanel").alpha, 1);
  EXPECT_EQ(app.game().playersName, (std::vector<std::string>{"Ana", "Ben"}));
}

TEST(ShellCategories, AFailedStartKeepsThePlayerOnThePage) {
  // The fixture data has no French deck file: a French device cannot start a game.
  for (const char* button : {"Category1", "Category2"}) {
    SCOPED_TRACE(button);
    App app(Launch::lang("fr-FR"));
    auto& h = app.harness();
    app.answerNotice();
    // The start panel lets the player through without any names; the failure comes only later,
    // when a deck is chosen and its cards are loaded.
    ASSERT_TRUE(h.tap("StartButton"));
    ASSERT_TRUE(h.tap(button));
    EXPECT_FALSE(GameScript::inGame);
    // The first alert is the disclaimer from the launch, so the failed start adds exactly one.
    ASSERT_EQ(h.backend.alerts.size(), 2u);
    EXPECT_EQ(h.backend.alerts[1].first, "D\u00e9sol\u00e9\u202f!");
    EXPECT_EQ(h.backend.alerts[1].second, "Impossible de charger les cartes.");
    // From here on the checks cover everything a successful start would change: the flag, both
    // panels, the title icon and the screen's side. A start must therefore load the cards before
    // it changes any of them.
    EXPECT_FLOAT_EQ(app.panel("CategoriesPanel").alpha, 1);
    EXPECT_TRUE(app.panel("CategoriesPanel").blocksInput);
    EXPECT_FLOAT_EQ(app.panel("GamePanel").alpha, 0);
    EXPECT_FALSE(app.panel("GamePanel").blocksInput);
    EXPECT_FLOAT_EQ(app.panel("TitleIcon").alpha, 1);
    EXPECT_EQ(h.backend.orientation(), Orientation::Portrait);
    // The page still answers.
    EXPECT_TRUE(h.tap("BackButton"));
    EXPECT_FLOAT_EQ(app.panel("StartPanel").alpha, 1);
  }
}

// ---- rate-me prompt ----

TEST(ShellRateMe, ShownAfter300SecondsOfUnpausedTime) {
  App app;
  auto& h = app.harness();
  app.answerNotice();
  app.wait(100);
  app.time().timeScale = 0;  // one minute of pause, e.g. the page hidden
  // These sixty seconds must not count. The sum below is 100 and 195, which is 295 and just short
  // of the limit; the last six bring it to 301.
  app.wait(60);
  app.time().timeScale = 1;
  app.wait(195);
  EXPECT_FLOAT_EQ(h.alpha("RateMe"), 0) << "295 s of game time so far";
  app.wait(6);
  EXPECT_FLOAT_EQ(h.alpha("RateMe"), 1);
  EXPECT_TRUE(h.blocks("RateMe"));
  // The prompt stops the game's time while it is open, so its buttons have to start it again, as
  // the next test checks.
  EXPECT_FLOAT_EQ(app.time().timeScale, 0);
  EXPECT_EQ(h.backend.orientation(), Orientation::Portrait);
}

TEST(ShellRateMe, ClosingThePrompt) {
  struct Case {
    const char* button;
    bool inGame;
    bool rightSideBeforeClosing;  // the platform reads landscape right when it closes
    bool opensStore, writesKey;
    Orientation after;
  };
  // Rating and refusing for good both store the key, and only rating opens the listing. Plain
  // closing does neither, so the prompt may return. In a menu the screen stays portrait; in a game
  // it goes back to landscape.
  const Case cases[] = {
      {"RateButton", false, false, true, true, Orientation::Portrait},
      {"RateNever", false, false, false, true, Orientation::Portrait},
      {"RateClose", false, false, false, false, Orientation::Portrait},
      {"RateButton", true, false, true, true, Orientation::LandscapeLeft},
      {"RateNever", true, false, false, true, Orientation::LandscapeLeft},
      {"RateClose", true, false, false, false, Orientation::LandscapeLeft},
      {"RateClose", true, true, false, false, Orientation::LandscapeRight},
  };
  const std::string storeListing =
      std::string(settings::storeUrl) + "/store/apps/details?id=" + settings::appId + "&hl=ro&gl=US";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.button) + (c.inGame ? " in a game" : " in a menu"));
    // Every case gets a new file, since a key stored by one case would keep the prompt away in the
    // next.
    fs::path prefs = freshPrefsFile();
    {
      App app(Launch::prefs(prefs));
      auto& h = app.harness();
      app.answerNotice();
      if (c.inGame) {
        ASSERT_TRUE(h.tap("StartButton"));
        ASSERT_TRUE(h.tap("Category1"));
      }
      app.wait(301);
      ASSERT_FLOAT_EQ(h.alpha("RateMe"), 1);
      EXPECT_EQ(h.backend.orientation(), Orientation::Portrait);
      // The prompt is portrait even during a game. This plays a player turning the device before
      // answering: the game must then take up the side being held, not the one it had before.
      if (c.rightSideBeforeClosing) {
        h.backend.requestOrientation(Orientation::LandscapeRight);
        h.frames(1);  // the screen follows
      }
      h.backend.reach = eng::Reachability::NotReachable;  // opening the listing is not checked
      ASSERT_TRUE(h.tap(c.button));
      EXPECT_FLOAT_EQ(h.alpha("RateMe"), 0);
      EXPECT_FALSE(h.blocks("RateMe"));
      EXPECT_FLOAT_EQ(app.time().timeScale, 1);
      EXPECT_EQ(h.backend.orientation(), c.after);
      // The whole list is compared, so a button that should open nothing fails on any address at
      // all.
      EXPECT_EQ(h.backend.urls, c.opensStore ? std::vector<std::string>{storeListing} : std::vector<std::string>{});
      EXPECT_EQ(h.engine->prefs().hasKey("neverRateMePopUp"), c.writesKey);
      if (c.writesKey) {
        EXPECT_EQ(h.engine->prefs().getInt("neverRateMePopUp", 0), 1);
      }
      if (c.inGame) {
        // A side set only for a moment would pass the check above. The extra frames show that
        // nothing in the running game turns it back.
        h.frames(3);  // the game holds its side again
        EXPECT_EQ(h.backend.orientation(), c.after);
      }
    }
    // The second run knows only what the file holds. The prompt appears again if no key was
    // written, which is the case after plain closing.
    App next(Launch::prefs(prefs));
    next.wait(301);
    EXPECT_FLOAT_EQ(next.harness().alpha("RateMe"), c.writesKey ? 0 : 1) << "next run";
  }
}

// Any value except zero counts as a refusal, so code that compares with 1 would bring the prompt
// back for a stored 7 or -1.
TEST(ShellRateMe, AnyStoredNonZeroValueMeansNever) {
  for (int stored : {1, 7, -1}) {
    SCOPED_TRACE(stored);
    fs::path prefs = freshPrefsFile();
    // The second key counts as an answered notice, so the notice is already out of the way and the
    // wait can begin without a tap.
    writePrefs(prefs, {{"neverRateMePopUp", stored}, {"ShowPersonalizedAds", 1}});
    App app(Launch::prefs(prefs));
    // This is well past the 300 seconds, and the speed is still 1 afterwards: a prompt that stays
    // away must not leave the pause behind either.
    app.wait(400);
    EXPECT_FLOAT_EQ(app.harness().alpha("RateMe"), 0);
    EXPECT_FLOAT_EQ(app.time().timeScale, 1);
  }
}

// ---- sharing ----

TEST(ShellShare, OpensTheWebIntentByteForByte) {
  std::string appId = settings::appId;
  ASSERT_EQ(appId.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789._"), std::string::npos)
      << "the expected address below assumes an identifier that needs no escaping";
  // These two checks pin the settings that decide the link. With a share address of its own, a
  // build would not fall back to the served address or the store page.
  ASSERT_STREQ(settings::shareUrl, "") << "the cases below are those of the default build";
  ASSERT_STREQ(settings::storeUrl, "https://play.google.com");
  // The link is the address the app is served from; without one, its store page.
  struct Case {
    const char* language;
    // The intent gets the language the app shows, not the one of the device: a German device runs
    // in English and sends en.
    const char* code;
    const char* address;
    std::string link;
  } cases[] = {
      {"en-US", "en", "http://192.168.1.20:8080/", "http%3a%2f%2f192.168.1.20%3a8080%2f"},
      {"fr-FR", "fr", "https://clinko.example.org/play/", "https%3a%2f%2fclinko.example.org%2fplay%2f"},
      {"de-DE", "en", "", "https%3a%2f%2fplay.google.com%2fstore%2fapps%2fdetails%3fid%3d" + appId},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.language);
    App app(Launch::lang(c.language));
    auto& h = app.harness();
    // This is set on the backend of the running app, so the link has to be put together at the tap
    // and not stored during the launch.
    h.backend.address = c.address;
    app.answerNotice();
    ASSERT_TRUE(h.tap("ShareButton"));
    ASSERT_EQ(h.backend.urls.size(), 1u);
    EXPECT_EQ(h.backend.urls[0], std::string(settings::twitterUrl) +
                                     "/intent/tweet?text=Hey%2c+I+just+played+Clinko+-+the+drinking+game%21+Try+it+out+"
                                     "too+" +
                                     c.link + "&lang=" + c.code);
  }
}

// EscapeURL is called without an app: it is a static function whose result depends on its input
// alone.
TEST(ShellShare, UrlEscaping) {
  struct Case {
    std::string in, out;
  };
  // A space becomes a plus sign, which is why a real plus has to be escaped as well. Letters,
  // digits and the marks in the third case pass unchanged; all other bytes here become a percent
  // sign and two lower-case hex digits.
  const Case cases[] = {
      {"a b", "a+b"},
      {"@&;:<>=?\"'/\\!#%+$,{}|^[]`", "%40%26%3b%3a%3c%3e%3d%3f%22%27%2f%5c%21%23%25%2b%24%2c%7b%7d%7c%5e%5b%5d%60"},
      {"Az09-._~*()", "Az09-._~*()"},
      {"\xc3\xa9t\xc3\xa9", "%c3%a9t%c3%a9"},
      {std::string("\t\n\x7f", 3), "%09%0a%7f"},
      {std::string("\0", 1), "%00"},
  };
  for (const Case& c : cases) EXPECT_EQ(ButtonActions::EscapeURL(c.in), c.out) << c.in;
}

// ---- privacy notice ----

TEST(ShellNotice, TextsAndLinkInTheDeviceLanguage) {
  struct Case {
    const char* language;
    const char* notice;
    const char* body;
    const char* yes;
    const char* no;
    const char* link;
  };
  // Without a host's own legal documents (the default build), the app's privacy page.
  ASSERT_STREQ(settings::legalUrl, "");
  // The language is taken from the first part of the code, so Canadian French gets the French
  // texts and page. Spanish has none of its own and falls back to English.
  const Case cases[] = {
      {"en-US", "We respect your privacy.", "This app asks a consent service before anything else.", "Accept", "Refuse",
       "privacy.html"},
      {"fr-CA", "Nous respectons ta vie privée.", "Cette appli demande d'abord ton accord.", "Continuer", "Non",
       "privacy-fr.html"},
      {"es-ES", "We respect your privacy.", "This app asks a consent service before anything else.", "Accept", "Refuse",
       "privacy.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    App app(Launch::lang(c.language));
    auto& h = app.harness();
    EXPECT_EQ(app.text("NoticeText"), c.notice);
    EXPECT_EQ(app.text("NoticeBody"), c.body);
    EXPECT_EQ(app.text("AcceptLabel"), c.yes);
    EXPECT_EQ(app.text("RefuseLabel"), c.no);

    // Without a connection the tap still lands but opens nothing, and the player keeps the notice
    // with both answers available.
    h.backend.reach = eng::Reachability::NotReachable;
    ASSERT_TRUE(h.tap("PolicyLink"));
    EXPECT_TRUE(h.backend.urls.empty());
    EXPECT_TRUE(h.find("Notice")) << "the notice stays";

    for (auto reach : {eng::Reachability::ViaCarrierData, eng::Reachability::ViaLocalArea}) {
      h.backend.reach = reach;
      ASSERT_TRUE(h.tap("PolicyLink"));
    }
    // Two taps with a connection give two equal entries. The count also shows that the tap made
    // offline was dropped and not opened later.
    EXPECT_EQ(h.backend.urls, std::vector<std::string>(2, c.link));
    EXPECT_TRUE(h.find("Notice"));
  }
}

TEST(ShellNotice, AnAnswerHidesItAtEveryLaterStart) {
  for (auto [button, stored] : {std::pair{"Accept", 1}, {"Refuse", 0}}) {
    SCOPED_TRACE(button);
    fs::path prefs = freshPrefsFile();
    {
      App app(Launch::prefs(prefs));
      ASSERT_TRUE(app.harness().tap(button));
      EXPECT_FALSE(app.harness().find("Notice"));
      // The default of -1 is a value neither button stores, so a refusal saved as 0 can be told
      // from an answer that was not saved.
      EXPECT_EQ(app.harness().engine->prefs().getInt("ShowPersonalizedAds", -1), stored);
    }
    App again(Launch::prefs(prefs));
    EXPECT_FALSE(again.harness().find("Notice"));
    // The object is inactive by now, so the harness cannot find it but App::text can. The texts
    // must be set before the notice hides, or this would read what the scene file holds.
    EXPECT_EQ(again.text("NoticeText"), "We respect your privacy.") << "filled in before it hides";
    EXPECT_TRUE(again.harness().tap("AddPlayer")) << "nothing covers the start panel";
  }
}

TEST(ShellNotice, StoredValuesAtStart) {
  struct Case {
    std::optional<int> stored;
    bool shown;
  };
  // No stored value and -1 both mean that the question is still open. Zero is a refusal and
  // therefore an answer, so the test must be for a negative number and not for zero.
  const Case cases[] = {{std::nullopt, true}, {-1, true}, {0, false}, {1, false}, {5, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "absent");
    fs::path prefs = freshPrefsFile();
    // In the absent case no file is written at all, so this also covers the very first launch with
    // no preferences on disk.
    if (c.stored) writePrefs(prefs, {{"ShowPersonalizedAds", *c.stored}});
    App app(Launch::prefs(prefs));
    EXPECT_EQ(app.harness().find("Notice") != nullptr, c.shown);
  }
}

// ---- consent start-up ----

TEST(ShellConsent, TheFlowsThreeEndings) {
  struct Case {
    const char* what;
    std::optional<std::string> updateError, formError;
    bool canRequestAds;
    eng::InitStatus adapters;
    int forms, inits;
    std::vector<std::string> lines;  // the flow's own lines, in order
  };
  // Each step stops the flow if it fails: an update error means no form, and a form error means no
  // start of the ads even though they would be allowed. Only the last case reaches the adapters,
  // where state 0 is logged as not ready, 1 as initialized, and 2 writes no line.
  const Case cases[] = {
      {"update error", "consent update failed", std::nullopt, true, {}, 0, 0, {"consent update failed"}},
      {"form error", std::nullopt, "consent form failed", true, {}, 1, 0, {"consent form failed"}},
      {"ads not allowed", std::nullopt, std::nullopt, false, {}, 1, 0, {}},
      {"adapters",
       std::nullopt,
       std::nullopt,
       true,
       {{{"first", {0}}, {"second", {1}}, {"odd", {2}}, {"fourth", {0}}}},
       1,
       1,
       {"Adapter: first not ready.", "Adapter: second is initialized.", "Adapter: fourth not ready."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The answers must be in place before the scene loads, because the flow begins on its own
    // during the launch.
    App app(Launch::setUp([&](eng::Harness& h) {
      auto& s = h.engine->services();
      s.consent.updateError = c.updateError;
      s.consent.formError = c.formError;
      s.consent.canRequestAdsAnswer = c.canRequestAds;
      s.ads.answer = c.adapters;
    }));
    auto& h = app.harness();
    // The shared pointer has to name the component in this app's scene. As it outlives a single
    // App, a pointer kept from an earlier case would fail here.
    EXPECT_EQ(Advertisements::instance, h.find("Shell")->get<Advertisements>());
    // The steps of the flow answer one after the other, so a few frames are run to let it finish
    // before anything is counted.
    h.frames(5);
    auto& consent = app.services().consent;
    EXPECT_EQ(consent.updates, 1);
    EXPECT_FALSE(consent.lastUnderAgeFlag);
    EXPECT_EQ(consent.forms, c.forms);
    EXPECT_EQ(app.services().ads.initCalls, c.inits);

    // The adapter lines keep the order of the log, and an error line is put in front of them. A
    // case has at most one error, so this order is clear. Comparing whole lists also catches a
    // line too many, such as one for the odd adapter.
    std::vector<std::string> lines = linesStartingWith(h, "Adapter: ");
    for (auto* err : {"consent update failed", "consent form failed"})
      if (h.logHas(err)) lines.insert(lines.begin(), err);
    EXPECT_EQ(lines, c.lines);
  }
}
