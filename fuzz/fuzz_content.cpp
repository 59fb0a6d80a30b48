// The card content file: ReturnJSON::ProcessJSON on the input, then, when it
// gave decks, games on them in the game panel scene of the fixtures: every
// category is started (the game reads the same text again as Json_ENG) and
// cards are drawn by tapping, with the bottle stopped and the next-player
// panel closed as a player would, and an own rule added.
#include "Scripts/GameScript.h"
#include "Scripts/ReturnJSON.h"
#include "Scripts/register.h"
#include "fuzz_common.h"
#include "json_mutator.h"
#include "platform/engine/engine.h"

namespace {

const std::string& sceneText() {
  static const std::string s = fuzz::readFile(fuzz::gameData() / "scene.json");
  return s;
}

void play(GameScript& gs, eng::Engine& engine, int taps) {
  for (int i = 0; i < taps && GameScript::inGame; i++) {
    if (gs.spinBottle == "rotate")
      if (auto* body = gs.bottleBody()) body->angularVelocity = 0;  // the bottle comes to rest
    gs.ClickedDetected();
    FUZZ_CHECK(gs.rounds.size() <= 60);
    if (engine.time().timeScale == 0) gs._hideNextPlayerToReadPanel();
    engine.frame(1.0f / 30);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool once = (registerGameTypes(), true);
  (void)once;
  std::string text(reinterpret_cast<const char*>(data), size);

  fuzz::Backend b(fuzz::gameData());
  b.texts["Json_ENG"] = text;
  b.texts["Json_FR"] = text;
  eng::Engine engine(b, std::uint32_t(size));
  GameScript::inGame = false;

  ReturnJSON::ProcessJSON(text);
  auto decks = ReturnJSON::data;
  FUZZ_CHECK(decks != nullptr);
  if (decks->empty()) return 0;

  FUZZ_CHECK(engine.loadScene(sceneText()).empty());
  ReturnJSON::ReadingTranslationJson("translation");
  engine.frame(1.0f / 30);
  auto* gs = engine.scene().find("Game")->get<GameScript>();
  FUZZ_CHECK(gs);

  // Zero to three players; one name holds a placeholder of its own.
  static const std::vector<std::string> names = {"Ann", "xx2 Bob", "Cy"};
  int players = int(size % 4);
  gs->playersName.assign(names.begin(), names.begin() + players);
  gs->playersCount = players;

  for (int category = 0; category < 5; category++) {
    gs->categoryIndex = category;
    gs->StartTheGame();
    if (category >= int(decks->size())) FUZZ_CHECK(!GameScript::inGame);  // no such deck: no game
    if (!GameScript::inGame) continue;
    if (auto* field = gs->ruleField.get()) {
      field->text = "xx1 and xx2 swap seats with xx3";
      gs->addRuleButton();
    }
    play(*gs, engine, category == 0 ? 80 : 12);
  }
  return 0;
}
