// What the app shell's tests share: the app on the shell fixture scene and
// its data folder, driven through the harness, with its launch options and
// small preference-file helpers.
#pragma once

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
#include "platform/native/harness.h"
#include "settings.h"

namespace shelltest {

namespace fs = std::filesystem;
using eng::Orientation;

inline std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A preference file of its own for each test that restarts the app.
inline fs::path freshPrefsFile() {
  static int n = 0;
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  fs::path dir = fs::temp_directory_path() / ("clinko-shell-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::path p = dir / (std::string(info->name()) + "-" + std::to_string(n++) + ".prefs");
  fs::remove(p);
  return p;
}

inline void writePrefs(const fs::path& file, const std::map<std::string, int>& values) {
  std::ofstream(file, std::ios::binary) << eng::Prefs::serialise(values);
}

// Depth first, inactive objects included (the harness finds active ones only).
inline eng::GameObject* findAny(const eng::GameObject& from, const std::string& name) {
  for (std::size_t i = 0; i < from.childCount(); i++) {
    eng::GameObject* c = from.child(i);
    if (!c) continue;
    if (c->name() == name) return c;
    if (auto* found = findAny(*c, name)) return found;
  }
  return nullptr;
}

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
    std::string err = h->load(readFile(CLINKO_TEST_FIXTURES "/shell_scene.json"));
    EXPECT_EQ(err, "");
    h->frames(2);  // the start hooks, then those of the rows they added
  }

  eng::Harness& harness() { return *h; }
  CellScript& roster() { return *h->find("List")->get<CellScript>(); }
  GameScript& game() { return *h->find("GamePanel")->get<GameScript>(); }
  ButtonActions& shell() { return *h->find("Shell")->get<ButtonActions>(); }
  eng::Services& services() { return h->engine->services(); }
  eng::Time& time() { return h->engine->time(); }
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
    eng::Vec2 c = o->worldMatrix().apply({s.x / 2, s.y / 2});
    bool onTop = false;
    for (auto* x = h->engine->hitTest(c); x; x = x->parent())
      if (x == o) onTop = true;
    h->tapAt(c);
    return onTop;
  }

  eng::GameObject* row(int k) { return roster().objects.at(std::size_t(k - 1)).get(); }
  // Button 0 removes, button 1 edits.
  eng::GameObject* rowButton(int k, int which) {
    return &row(k)->getAllInChildren<eng::Button>().at(std::size_t(which))->gameObject();
  }
  eng::Text* nameLabel(int k) { return row(k)->getAllInChildren<eng::Text>().at(1); }
  // Names the first rows directly, without the keyboard.
  void setNames(const std::vector<std::string>& names) {
    for (std::size_t k = 0; k < names.size(); k++) nameLabel(int(k) + 1)->text = names[k];
  }
  // From the launch to the decks: the notice answered, the players named, Start.
  bool toDecks(const std::vector<std::string>& names) {
    answerNotice();
    setNames(names);
    return h->tap("StartButton");
  }
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (int k = 1; k <= int(roster().objects.size()); k++) out.push_back(nameLabel(k)->text);
    return out;
  }
  std::vector<std::string> buttonNames() {
    std::vector<std::string> out;
    for (int k = 1; k <= int(roster().objects.size()); k++)
      for (auto* b : row(k)->getAllInChildren<eng::Button>()) out.push_back(b->gameObject().name());
    return out;
  }
  bool addRowWithName(const std::string& name) {
    bool ok = h->tap("AddPlayer");
    h->type(name);
    h->frames(1);
    h->closeKeyboard();
    h->frames(1);
    return ok;
  }

  std::unique_ptr<eng::Harness> h;
};

inline std::vector<std::string> linesStartingWith(const eng::Harness& h, const std::string& prefix) {
  std::vector<std::string> out;
  for (auto& l : h.engine->logLines())
    if (l.rfind(prefix, 0) == 0) out.push_back(l);
  return out;
}

}  // namespace shelltest
