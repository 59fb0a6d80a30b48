#include "Scripts/SessionKeeper.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "Scripts/LeaveConfirm.h"
#include "Scripts/ReturnJSON.h"
#include "platform/engine/engine.h"
#include "platform/engine/registry_json.h"

using nlohmann::json;

std::string SessionKeeper::record() const {
  json rows = json::array();
  if (auto* r = roster.get())
    for (auto& row : r->objects) {
      auto* t = CellScript::nameText(row);
      rows.push_back(t ? t->text : "");
    }
  json j = {{"format", kFormat}, {"language", eng::device().isFrench() ? "fr" : "en"}, {"rows", rows}};
  std::string screen = ba ? shownScreen(*ba.get()) : "start";
  auto* g = gs.get();
  if (screen == "game" && g) {
    json game = g->sessionState();
    if (!game.is_null()) {
      j["game"] = std::move(game);
    } else if (g->endGamePanel && g->endGamePanel->alpha > 0) {
      screen = "end";
      j["category"] = g->categoryIndex;
    } else {
      screen = "categories";
    }
  }
  j["screen"] = screen;
  return j.dump();
}

void SessionKeeper::update() {
  if (!restored_) {
    restored_ = true;
    if (auto text = eng::engine().backend().sessionLoad(); text && !text->empty()) restore(*text);
  }
  if (!pendingGame_.empty()) {
    // Given up once the player goes on from the categories.
    if (!ba || shownScreen(*ba.get()) != "categories") pendingGame_.clear();
    else if (eng::device().textComing(ReturnJSON::contentFile())) return;
    else resumeGame(std::exchange(pendingGame_, ""));
  }
  // Saved once the frame's updates have all run (delayed steps come after
  // them), so that a name copied from the keyboard in this frame is in.
  eng::after(*this, 0, [this] {
    std::string now = record();
    if (now == saved_) return;
    saved_ = std::move(now);
    eng::engine().backend().sessionSave(saved_);
  });
}

void SessionKeeper::restore(const std::string& text) {
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    eng::log("session record unreadable; starting afresh");
    return;
  }
  auto format = j.find("format");
  auto language = j.find("language");
  if (format == j.end() || *format != kFormat || language == j.end() ||
      *language != (eng::device().isFrench() ? "fr" : "en")) {
    eng::log("session record from another build; starting afresh");
    return;
  }
  auto* b = ba.get();
  auto* g = gs.get();
  auto* r = roster.get();
  if (!b || !g || !r) return;

  // The roster: as many rows as were kept, with their names.
  auto rows = j.find("rows");
  if (rows != j.end() && rows->is_array() && rows->size() <= 10) {
    while (r->objects.size() > rows->size()) {
      eng::scene().destroy(r->objects.back().get());
      r->objects.pop_back();
    }
    while (r->objects.size() < rows->size()) {
      std::size_t before = r->objects.size();
      r->addPlayerStart();
      if (r->objects.size() == before) break;
    }
    for (std::size_t i = 0; i < r->objects.size(); i++)
      if (auto* t = CellScript::nameText(r->objects[i]); t && (*rows)[i].is_string())
        t->text = (*rows)[i].get<std::string>();
  }

  auto at = j.find("screen");
  std::string screen = at != j.end() && at->is_string() ? at->get<std::string>() : "start";
  if (screen == "start") return;
  r->StartButton();
  b->ShowTheCategories();
  if (screen == "game") {
    auto kept = j.find("game");
    std::string game = kept != j.end() ? kept->dump() : "null";
    if (eng::device().textComing(ReturnJSON::contentFile())) pendingGame_ = game;
    else resumeGame(game);
  } else if (screen == "end") {
    auto c = j.find("category");
    int category = c != j.end() && c->is_number_integer() ? c->get<int>() : -1;
    if (category < 0 || category > 3) return;
    g->categoryIndex = category;
    b->StartGameCategory();  // shows nothing: no game runs
    g->setCategoriesPositions();
    if (auto* p = g->endGamePanel.get()) {
      p->alpha = 1;
      p->blocksInput = true;
    }
    if (b->categoriesPanel) b->categoriesPanel->alpha = 0;
    if (b->gamePanel) {
      b->gamePanel->alpha = 1;
      b->gamePanel->blocksInput = true;
    }
    if (g->titleIcon) g->titleIcon->alpha = 1;
  }
}

void SessionKeeper::resumeGame(const std::string& game) {
  auto* b = ba.get();
  auto* g = gs.get();
  if (!b || !g) return;
  if (!g->resume(json::parse(game, nullptr, false))) {
    eng::log("session game does not fit these cards; back to the categories");
    return;
  }
  b->StartGameCategory();
}

void registerSessionKeeper() {
  eng::TypeBuilder<SessionKeeper>("SessionKeeper")
      .field<&SessionKeeper::ba>("ba")
      .field<&SessionKeeper::gs>("gs")
      .field<&SessionKeeper::roster>("roster");
}
