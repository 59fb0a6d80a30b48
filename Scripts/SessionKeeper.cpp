#include "Scripts/SessionKeeper.h"

#include <utility>

#include "Scripts/GameRecord.h"
#include "Scripts/ReturnJSON.h"
#include "platform/engine/engine.h"
#include "platform/engine/json.h"
#include "platform/engine/registry_json.h"

using eng::Json;

std::string SessionKeeper::record() const {
  // The rows' names, and beside them each player's switches (the partner
  // as a row index, -1 for none).
  std::vector<std::string> rows;
  std::vector<CellScript::KeptRow> kept;
  if (auto* r = roster.get()) kept = r->keptRows();
  for (auto& k : kept) rows.push_back(k.name);
  Screens::Screen shown = screens ? screens->shown() : Screens::Screen::Start;
  std::string screen = Screens::name(shown == Screens::Screen::End ? Screens::Screen::Game : shown);
  auto* g = gs.get();
  eng::JsonBuffer game;
  eng::JsonWriter gameWriter(game);
  bool inGame = false, ended = false;
  if (screen == "game" && g) {
    inGame = g->writeSession(gameWriter);
    ended = !inGame && g->endGamePanel && g->endGamePanel->alpha > 0;
    if (!inGame) screen = ended ? "end" : "categories";
  }
  // Keys in order, as the record has always been written.
  eng::JsonBuffer out;
  eng::JsonWriter w(out);
  w.StartObject();
  if (ended) eng::write(w, "category", g->categoryIndex);
  if (!inGame && g && !g->evening.empty()) {  // a game's record carries it itself
    w.Key(game_record::kEvening);
    game_record::fieldOf(game_record::kEvening).write(w, g->model());
  }
  eng::write(w, "format", kFormat);
  if (inGame) {
    w.Key("game");
    w.RawValue(game.GetString(), game.GetSize(), rapidjson::kObjectType);
  }
  eng::write(w, "language", eng::device().isFrench() ? "fr" : "en");
  eng::write(w, "rows", rows);
  eng::write(w, "screen", screen);
  w.Key("switches");
  w.StartArray();
  for (auto& k : kept) {
    w.StartArray();
    eng::write(w, k.alcohol);
    eng::write(w, k.flirty);
    eng::write(w, k.contact);
    eng::write(w, k.partner);
    w.EndArray();
  }
  w.EndArray();
  w.EndObject();
  return std::string(out.GetString(), out.GetSize());
}

void SessionKeeper::update() {
  if (!restored_) {
    restored_ = true;
    if (!loaded_.empty()) restore(std::exchange(loaded_, ""));
  }
  if (!pendingGame_.empty()) {
    // Given up once the player goes on from the categories.
    if (!screens || screens->shown() != Screens::Screen::Categories) pendingGame_.clear();
    else if (ReturnJSON::deckComing(pendingDeck_)) return;
    else resumeGame(std::exchange(pendingGame_, ""));
  }
  // Saved once the frame's updates have all run (delayed steps come after
  // them), so that a name copied from the keyboard in this frame is in.
  eng::after(*this, 0, [this] {
    // Nothing that could change the record happened since it was made.
    std::uint64_t changes = eng::engine().changes();
    if (built_ && changes == builtAt_) return;
    built_ = true;
    builtAt_ = changes;
    std::string now = record();
    if (now == saved_) return;
    saved_ = std::move(now);
    eng::engine().backend().sessionSave(saved_);
  });
}

namespace {

// A record of this build and language, which a restore may read.
bool ofThisBuild(const Json& j) {
  const Json* format = eng::member(j, "format");
  const Json* language = eng::member(j, "language");
  return format && eng::is(*format, SessionKeeper::kFormat) && language &&
         eng::is(*language, eng::device().isFrench() ? "fr" : "en");
}

}  // namespace

void SessionKeeper::awake() {
  // Before any start hook: a page that comes back in its tab with a record
  // it can read does not show the launch alert again.
  loaded_ = eng::engine().backend().sessionLoad().value_or("");
  eng::JsonDoc j;
  if (!loaded_.empty() && eng::parseJson(j, loaded_) && j.IsObject() && ofThisBuild(j))
    if (auto* s = screens.get()) s->tabResumed();
}

void SessionKeeper::restore(const std::string& text) {
  eng::JsonDoc j;
  if (!eng::parseJson(j, text) || !j.IsObject()) {
    eng::log("session record unreadable; starting afresh");
    return;
  }
  if (!ofThisBuild(j)) {
    eng::log("session record from another build; starting afresh");
    return;
  }
  auto* b = ba.get();
  auto* g = gs.get();
  auto* r = roster.get();
  if (!b || !g || !r) return;

  // What the group saw in the evening's games so far (a record that has a
  // game carries it in the game's).
  if (const Json* e = eng::member(j, game_record::kEvening))
    if (!game_record::fieldOf(game_record::kEvening).read(*e, g->model()))
      eng::log("session record: no readable evening; starting it afresh");

  // The roster: as many rows as were kept, with their names and switches
  // (a record without switches, or with a bad entry, leaves them all on).
  const Json* rows = eng::member(j, "rows");
  if (rows && rows->IsArray() && rows->Size() <= 10) {
    const Json* switches = eng::member(j, "switches");
    std::vector<CellScript::KeptRow> kept(rows->Size());
    for (rapidjson::SizeType i = 0; i < rows->Size(); i++) {
      if ((*rows)[i].IsString()) kept[i].name = eng::str((*rows)[i]);
      const Json* s = switches && switches->IsArray() && i < switches->Size() ? &(*switches)[i] : nullptr;
      if (!s || !s->IsArray() || s->Size() != 4 || !(*s)[0].IsBool() || !(*s)[1].IsBool() || !(*s)[2].IsBool() ||
          !(*s)[3].IsInt())
        continue;
      kept[i].alcohol = (*s)[0].GetBool();
      kept[i].flirty = (*s)[1].GetBool();
      kept[i].contact = (*s)[2].GetBool();
      kept[i].partner = (*s)[3].GetInt();
    }
    r->restoreRows(kept);
  }

  const Json* at = eng::member(j, "screen");
  std::string screen = at && at->IsString() ? eng::str(*at) : "start";
  if (screen == "start") return;
  r->StartButton();
  b->ShowTheCategories();
  if (screen == "game") {
    std::string game = "null";
    int category = -1;
    if (const Json* kept = eng::member(j, "game")) {
      eng::JsonBuffer out;
      eng::JsonWriter w(out);
      kept->Accept(w);
      game.assign(out.GetString(), out.GetSize());
      const Json* c = kept->IsObject() ? eng::member(*kept, "category") : nullptr;
      if (c && c->IsInt()) category = c->GetInt();
    }
    if (ReturnJSON::deckComing(category)) {
      pendingGame_ = game;
      pendingDeck_ = category;
    } else {
      resumeGame(game);
    }
  } else if (screen == "end") {
    const Json* c = eng::member(j, "category");
    if (auto* sc = screens.get()) sc->showEnd(c && c->IsInt() ? c->GetInt() : -1);
  }
}

void SessionKeeper::resumeGame(const std::string& game) {
  auto* b = ba.get();
  auto* g = gs.get();
  if (!b || !g) return;
  eng::JsonDoc doc;
  // The game state must be in place before StartGameCategory() is called; if parsing or resuming
  // fails, that call is skipped.
  if (!eng::parseJson(doc, game) || !g->resume(doc)) {
    eng::log("session game does not fit these cards; back to the categories");
    return;
  }
  b->StartGameCategory();
}

void registerSessionKeeper() {
  eng::TypeBuilder<SessionKeeper>("SessionKeeper")
      .field<&SessionKeeper::ba>("ba")
      .field<&SessionKeeper::gs>("gs")
      .field<&SessionKeeper::roster>("roster")
      .field<&SessionKeeper::screens>("screens");
}
