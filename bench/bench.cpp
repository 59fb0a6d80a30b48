// Native benchmarks: a translation lookup against the full parse it
// replaces, a draw request on the shipped decks, a content-file load, a
// whole game played through the scene, and one drawn engine frame of the
// category page at rest and of a game with the bottle turning.
#include <benchmark/benchmark.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "Scripts/GameScript.h"
#include "Scripts/ReturnJSON.h"
#include "Scripts/register.h"
#include "platform/native/harness.h"

namespace {

std::unique_ptr<eng::Harness> app(bool rendering = false) {
  registerGameTypes();
  eng::HarnessOptions o;
  o.dataRoot = CLINKO_DATA_DIR;
  auto h = std::make_unique<eng::Harness>(o);
  h->engine->setRendering(rendering);
  h->engine->prefs().setInt("ShowPersonalizedAds", 1);
  h->engine->prefs().setInt("neverRateMePopUp", 1);
  if (!h->load().empty()) std::abort();
  h->frames(2);
  return h;
}

GameScript* game(eng::Harness& h) { return h.engine->scene().root().getInChildren<GameScript>(); }

void BM_TranslationLookup(benchmark::State& s) {
  auto h = app();
  for (auto _ : s) {
    benchmark::DoNotOptimize(ReturnJSON::getTranslationForKey("card_never_have_i_ever_rule"));
    if (h->engine->logLines().size() > 10000) h->engine->clearLog();
  }
}
BENCHMARK(BM_TranslationLookup);

void BM_TranslationFullParse(benchmark::State& s) {
  auto h = app();
  std::string text = *h->backend.loadText("translation");
  for (auto _ : s) {
    auto doc = nlohmann::json::parse(text, nullptr, false);
    benchmark::DoNotOptimize(doc["en"]["card_never_have_i_ever_rule"].get_ref<const std::string&>());
  }
}
BENCHMARK(BM_TranslationFullParse);

void BM_DrawRequest(benchmark::State& s) {
  auto h = app();
  GameScript* gs = game(*h);
  gs->playersName = {"Ana", "Ben", "Chloé", "Dan"};
  gs->playersCount = 4;
  gs->StartTheGame();
  for (auto _ : s) {
    // Keep the game going: a fresh game every 50 counted cards.
    if (gs->rounds.size() >= 50) {
      s.PauseTiming();
      gs->StartTheGame();
      h->engine->clearLog();
      s.ResumeTiming();
    }
    gs->spinBottle = Bottle::No;
    gs->numberOfCards = 100;
    gs->ClickedDetected();
  }
}
BENCHMARK(BM_DrawRequest);

void BM_ContentLoad(benchmark::State& s) {
  auto h = app();
  for (auto _ : s) benchmark::DoNotOptimize(ReturnJSON::ReadingJSon("Json_ENG"));
}
BENCHMARK(BM_ContentLoad)->Unit(benchmark::kMicrosecond);

void BM_WholeGame(benchmark::State& s) {
  auto h = app();
  GameScript* gs = game(*h);
  gs->playersName = {"Ana", "Ben", "Chloé"};
  gs->playersCount = 3;
  for (auto _ : s) {
    gs->StartTheGame();
    while (GameScript::inGame) {
      if (gs->spinBottle == "yes") gs->ClickedDetected();
      if (auto* b = gs->bottleBody(); b && gs->spinBottle == "rotate") b->angularVelocity = 0;
      if (gs->nextPlayerToRead->alpha == 1) gs->_hideNextPlayerToReadPanel();
      gs->ClickedDetected();
    }
    h->engine->clearLog();
  }
}
BENCHMARK(BM_WholeGame)->Unit(benchmark::kMicrosecond);

// Start-up: the scene file read into objects with every awake hook run,
// and the first drawn frame, which builds the ops of every element.
void BM_SceneLoad(benchmark::State& s) {
  auto h = app();
  std::string text = *h->backend.loadText("scene");
  for (auto _ : s) {
    if (!h->engine->loadScene(text).empty()) std::abort();
  }
}
BENCHMARK(BM_SceneLoad)->Unit(benchmark::kMicrosecond);

void BM_FirstFrame(benchmark::State& s) {
  auto h = app(true);
  std::string text = *h->backend.loadText("scene");
  for (auto _ : s) {
    s.PauseTiming();
    if (!h->engine->loadScene(text).empty()) std::abort();
    s.ResumeTiming();
    h->engine->frame(h->options.step);
  }
}
BENCHMARK(BM_FirstFrame)->Unit(benchmark::kMicrosecond);

// The frames below draw, as the page does: the renderer builds the ops and
// the backend gets them. The native backend only keeps a copy of the last
// ops, so what is measured is the engine's own work.
void BM_FrameIdle(benchmark::State& s) {
  auto h = app(true);
  if (!h->tap("StartButton") || h->alpha("CategoriesPanel") != 1) std::abort();
  h->frames(10);
  const int presents = h->backend.presents;
  for (auto _ : s) h->engine->frame(h->options.step);
  // Drawn frames per frame: 0, the page at rest sends nothing.
  s.counters["presents"] =
      benchmark::Counter(double(h->backend.presents - presents), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FrameIdle);

void BM_FrameSpinning(benchmark::State& s) {
  auto h = app(true);
  if (!h->tap("StartButton") || !h->tap("Category1Button") || !GameScript::inGame) std::abort();
  GameScript* gs = game(*h);
  // Play on until a bottle card shows, then spin it.
  for (int i = 0; i < 2000 && gs->spinBottle != "yes"; i++) {
    if (auto* b = gs->bottleBody(); b && gs->spinBottle == "rotate") b->angularVelocity = 0;
    if (gs->nextPlayerToRead->alpha == 1) gs->_hideNextPlayerToReadPanel();
    gs->ClickedDetected();
    h->frames(1);
  }
  if (gs->spinBottle != "yes") std::abort();
  gs->ClickedDetected();
  eng::Rigidbody2D* body = gs->bottleBody();
  if (!body || gs->spinBottle != "rotate") std::abort();
  h->frames(10);
  h->engine->clearLog();
  const int presents = h->backend.presents;
  for (auto _ : s) {
    // Spun again before it rests, so that it never stops.
    if (std::fabs(body->angularVelocity) < 100) body->setAngularVelocity(-1500);
    h->engine->frame(h->options.step);
  }
  // 1: the turning bottle is drawn every frame.
  s.counters["presents"] =
      benchmark::Counter(double(h->backend.presents - presents), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FrameSpinning);

}  // namespace

BENCHMARK_MAIN();
