// Shared set-up for the game tests: the game panel fixture scene with its
// own data folder, optionally with decks written by the test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include "Scripts/CellScript.h"
#include "Scripts/GameScript.h"
#include "Scripts/register.h"
#include "platform/native/harness.h"

namespace fs = std::filesystem;

inline fs::path gameFixtureDir() { return fs::path(CLINKO_TEST_FIXTURES) / "game"; }

// A data folder with the fixture's translation and scene and the given decks.
inline fs::path dataWithDecks(const std::string& decksJson, const std::string& tag) {
  fs::path dir = fs::temp_directory_path() / ("clinko-game-" + tag + "-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  for (auto* f : {"translation.json", "scene.json"})
    fs::copy_file(gameFixtureDir() / f, dir / f, fs::copy_options::overwrite_existing);
  std::ofstream(dir / "Json_ENG.json") << decksJson;
  return dir;
}

struct Game {
  explicit Game(fs::path data = gameFixtureDir(), std::uint32_t seed = 1, std::string lang = "en-US") {
    registerGameTypes();
    eng::HarnessOptions o;
    o.dataRoot = data;
    o.seed = seed;
    o.language = lang;
    h = std::make_unique<eng::Harness>(o);
    std::string err = h->load();
    EXPECT_EQ(err, "");
    ReturnJSON_load();
    h->frames(1);
    gs = h->find("Game")->get<GameScript>();
  }
  void ReturnJSON_load();
  void players(std::vector<std::string> names, int rows = -1) {
    gs->playersName = names;
    gs->playersCount = rows < 0 ? int(names.size()) : rows;
  }
  // A tap on the game panel as the player makes it.
  void tap() { gs->ClickedDetected(); }
  // Lets a spun bottle come to rest at once and taps it.
  void stopBottle() {
    if (gs->spinBottle == "yes") tap();
    if (auto* b = gs->bottleBody()) b->angularVelocity = 0;
    if (gs->spinBottle == "rotate") tap();
  }
  std::unique_ptr<eng::Harness> h;
  GameScript* gs = nullptr;
};

// The shipped app on its real scene and data, after its first frames, with
// its roster and game panel at hand. `heldBack`: texts still on their way
// from the start (a slow download), until a test takes them out of
// h->backend.heldBack.
struct ShippedApp {
  explicit ShippedApp(const char* lang = "en-US", std::uint32_t seed = 1,
                      std::optional<std::string> session = std::nullopt, std::set<std::string> heldBack = {}) {
    registerGameTypes();
    GameScript::inGame = false;  // as in a fresh page
    eng::HarnessOptions o;
    o.dataRoot = CLINKO_DATA_DIR;
    o.language = lang;
    o.seed = seed;
    h = std::make_unique<eng::Harness>(o);
    h->backend.session = session;
    h->backend.heldBack = std::move(heldBack);
    EXPECT_EQ(h->load(), "");
    h->frames(2);
    roster = h->engine->scene().root().getInChildren<CellScript>();
    gs = h->engine->scene().root().getInChildren<GameScript>();
  }
  std::unique_ptr<eng::Harness> h;
  CellScript* roster = nullptr;
  GameScript* gs = nullptr;
};

// More taps than any game takes to its end: a bound for loops that tap on.
constexpr int kTapsPerGame = 1000;

// Runs frames until `done()` holds, at most `limit` of them (a minute at
// the harness's 30 frames a second); whether it came to hold.
template <class Done>
bool framesUntil(eng::Harness& h, Done done, int limit = 1800) {
  for (int i = 0; i < limit && !done(); i++) h.frames(1);
  return done();
}

#include "Scripts/ReturnJSON.h"
inline void Game::ReturnJSON_load() { ReturnJSON::ReadingTranslationJson("translation"); }

// One deck as JSON from lists given as JSON arrays ("" leaves the list out).
inline std::string deckJson(const std::string& bottle, const std::string& never, const std::string& rule,
                            const std::string& action) {
  std::string s = "{";
  auto add = [&](const char* k, const std::string& v) {
    if (v.empty()) return;
    if (s.size() > 1) s += ",";
    s += std::string("\"") + k + "\":" + v;
  };
  add("Spin_the_Bottle", bottle);
  add("Never_Have_I_Ever", never);
  add("Rule", rule);
  add("Action", action);
  return s + "}";
}

inline std::string numbered(const std::string& stem, int n) {
  std::string s = "[";
  for (int i = 0; i < n; i++) s += (i ? ",\"" : "\"") + stem + " " + std::to_string(i) + "\"";
  return s + "]";
}

inline std::string rulePairs(int n) {
  std::string s = "[";
  for (int i = 0; i < n; i++)
    s += (i ? "," : "") + std::string("\"rule ") + std::to_string(i) + "\",\"end " + std::to_string(i) + "\"";
  return s + "]";
}
