/*
 * Writes a GameModel as the members of a JSON object and reads them back. The table in fields()
 * pairs each key with a model member, whose type picks the put and take overloads, so writeFields
 * and readFields walk the same list. Most structs are stored as arrays without keys, so put and
 * take must name their parts in the same order. readFields checks mainly shape and type; fitsDeck
 * then checks ranges and indexes, and needs selectedCategory set first, since no field carries the
 * deck.
 */
#include "Scripts/GameRecord.h"

#include <cassert>
#include <utility>

using eng::Json;

namespace game_record {
namespace {

// ---- values: put writes one, take reads one (never throwing: the web build
// has no exceptions) ----

void put(eng::JsonWriter& w, const RulesInForce::Own& o);
// The overloads for Own and PlayerSwitches are declared ahead of the vector templates that call
// them per element. Argument-dependent lookup does not search this namespace for these types, so a
// later declaration would not be found.
bool take(const Json& j, RulesInForce::Own& o);
void put(eng::JsonWriter& w, const PlayerSwitches& s);
bool take(const Json& j, PlayerSwitches& s);
// Declared here because takeTuple, defined before this template's body, reads vectors too.
template <class T>
bool take(const Json& j, std::vector<T>& out);

void put(eng::JsonWriter& w, int v) { eng::write(w, v); }
void put(eng::JsonWriter& w, bool v) { eng::write(w, v); }
void put(eng::JsonWriter& w, const std::string& v) { eng::write(w, v); }
template <class T>
void put(eng::JsonWriter& w, const std::vector<T>& list) {
  w.StartArray();
  for (auto& v : list) put(w, v);
  w.EndArray();
}
// Goes straight to eng::write: given a const char*, put would choose the bool overload, as pointer
// to bool is a built-in conversion and beats making a std::string. The record would then hold true
// instead of the name.
void put(eng::JsonWriter& w, const SpinState& s) { eng::write(w, s.name()); }
void put(eng::JsonWriter& w, const RulesInForce::Own& o) {
  w.StartArray();
  put(w, o.text);
  put(w, o.drawn);
  w.EndArray();
}
void put(eng::JsonWriter& w, const RulesInForce& r) {
  w.StartObject();
  w.Key("own");
  put(w, r.own());
  w.Key("slots");
  put(w, r.ruleOfSlot());
  w.EndObject();
}
void put(eng::JsonWriter& w, const GameRecap& r) {
  w.StartArray();
  put(w, r.typed);
  put(w, r.namedCount);
  put(w, r.runText);
  put(w, r.runFrom);
  put(w, r.runTo);
  w.EndArray();
}
void put(eng::JsonWriter& w, const CardFace& f) {
  w.StartArray();
  put(w, f.code);
  put(w, f.title);
  put(w, f.subtitle);
  put(w, f.text);
  put(w, f.titleShown);
  put(w, f.textShown);
  put(w, f.bottleShown);
  put(w, f.notFor);
  put(w, f.noAlcohol);
  w.EndArray();
}
void put(eng::JsonWriter& w, const PlayerSwitches& s) {
  w.StartArray();
  put(w, s.alcohol);
  put(w, s.flirty);
  put(w, s.contact);
  put(w, s.partner);
  w.EndArray();
}
void put(eng::JsonWriter& w, const EveningMemory& e) { put(w, e.masks); }
void put(eng::JsonWriter& w, const GameModel::Card& c) {
  w.StartArray();
  put(w, c.code);
  put(w, c.index);
  put(w, c.text);
  put(w, c.endText);
  put(w, c.named);
  w.EndArray();
}

bool take(const Json& j, int& out) {
  // GetInt needs a value that fits an int, so 3.5 or 3000000000 is turned down here.
  if (!j.IsInt()) return false;
  out = j.GetInt();
  return true;
}
bool take(const Json& j, bool& out) {
  if (!j.IsBool()) return false;
  out = j.GetBool();
  return true;
}
bool take(const Json& j, std::string& out) {
  if (!j.IsString()) return false;
  out = eng::str(j);
  return true;
}
// An array of exactly the given parts, each read in turn.
template <class... T>
bool takeTuple(const Json& j, T&... parts) {
  if (!j.IsArray() || j.Size() != sizeof...(T)) return false;
  rapidjson::SizeType i = 0;
  // The fold runs left to right and stops at the first part that fails. The parts before it are
  // already overwritten by then, which is why the larger structs are read into a local and moved
  // out on success.
  return (take(j[i++], parts) && ...);
}
template <class T>
bool take(const Json& j, std::vector<T>& out) {
  if (!j.IsArray()) return false;
  std::vector<T> v(j.Size());
  for (rapidjson::SizeType i = 0; i < j.Size(); i++)
    if (!take(j[i], v[i])) return false;
  // The caller's list is replaced only once every element has been read; a bad one leaves it as it
  // was.
  out = std::move(v);
  return true;
}
bool take(const Json& j, SpinState& out) {
  auto b = j.IsString() ? SpinState::named(eng::view(j)) : std::nullopt;
  if (!b) return false;
  out = *b;
  return true;
}
bool take(const Json& j, RulesInForce::Own& o) { return takeTuple(j, o.text, o.drawn); }
bool take(const Json& j, RulesInForce& r) {
  std::vector<RulesInForce::Own> own;
  std::vector<std::string> slots;
  const Json* o = j.IsObject() ? eng::member(j, "own") : nullptr;
  const Json* s = j.IsObject() ? eng::member(j, "slots") : nullptr;
  if (!o || !s || !take(*o, own) || !take(*s, slots)) return false;
  // Both lists are read before the drawer is touched, so a bad "slots" cannot leave it with new
  // own rules and old slots.
  r.restore(std::move(slots), std::move(own));
  return true;
}
bool take(const Json& j, GameRecap& r) {
  GameRecap v;
  // The run lists must be equally long, as one index reads all three: two texts with one start are
  // refused. namedCount goes by player, so its length is free.
  if (!takeTuple(j, v.typed, v.namedCount, v.runText, v.runFrom, v.runTo) || v.runText.size() != v.runFrom.size() ||
      v.runText.size() != v.runTo.size())
    return false;
  r = std::move(v);
  return true;
}
bool take(const Json& j, CardFace& f) {
  CardFace v;
  if (!takeTuple(j, v.code, v.title, v.subtitle, v.text, v.titleShown, v.textShown, v.bottleShown, v.notFor,
                 v.noAlcohol))
    return false;
  f = std::move(v);
  return true;
}
bool take(const Json& j, PlayerSwitches& s) { return takeTuple(j, s.alcohol, s.flirty, s.contact, s.partner); }
bool take(const Json& j, EveningMemory& e) {
  std::vector<std::string> masks;
  if (!take(j, masks) || !EveningMemory::valid(masks)) return false;
  e.masks = std::move(masks);
  return true;
}
bool take(const Json& j, GameModel::Card& c) {
  GameModel::Card v;
  if (!takeTuple(j, v.code, v.index, v.text, v.endText, v.named)) return false;
  c = std::move(v);
  return true;
}

constexpr const char* kRecap = "recap";

// Member is a template argument, so the two lambdas capture nothing. A member whose type has no
// put or take fails to compile instead of being left out of the record.
template <auto Member>
Field field(const char* key) {
  return {key, [](eng::JsonWriter& w, const GameModel& m) { put(w, m.*Member); },
          [](const Json& value, GameModel& m) { return take(value, m.*Member); }};
}

bool indexesFit(const std::vector<int>& used, const GameCategory::List& list) {
  // An index must lie in 0..size-1. A deck without this list still passes when nothing of it was
  // used, since the loop then has nothing to check.
  for (int i : used)
    if (!list.has_value() || i < 0 || i >= int(list->size())) return false;
  return true;
}

}  // namespace

// Every field of GameModel but the deck and `french` (the language's, set
// again on restore), in the order they are written.
const std::vector<Field>& fields() {
  static const std::vector<Field> table = {
      field<&GameModel::categoryIndex>("category"),
      field<&GameModel::playersName>("players"),
      field<&GameModel::playersSwitches>("switches"),
      field<&GameModel::playersCount>("rows"),
      field<&GameModel::usedSpinTheBottle>("usedBottle"),
      field<&GameModel::usedNeverHaveIEver>("usedNever"),
      field<&GameModel::usedRules>("usedRules"),
      field<&GameModel::usedActions>("usedActions"),
      field<&GameModel::addedRules>("own"),
      field<&GameModel::stopRuleArray>("stops"),
      field<&GameModel::rounds>("rounds"),
      field<&GameModel::BottleTurn>("bottleTurn"),
      field<&GameModel::numberofActions>("actions"),
      field<&GameModel::spinBottle>("spin"),
      field<&GameModel::numberOfCards>("cards"),
      field<&GameModel::rulesInForce>("drawer"),
      field<&GameModel::face>("face"),
      field<&GameModel::nextPlayerText>("next"),
      field<&GameModel::lastCard>("last"),
      field<&GameModel::cardsShown>("shown"),
      field<&GameModel::redraws>("redraws"),
      field<&GameModel::ranOut>("ranOut"),
      field<&GameModel::recap>(kRecap),
      field<&GameModel::evening>(kEvening),
  };
  return table;
}

void writeFields(eng::JsonWriter& w, const GameModel& m) {
  for (const Field& f : fields()) {
    w.Key(f.key);
    f.write(w, m);
  }
}

// The key must be one in the table: with asserts compiled out, an unknown key gives the first
// field.
const Field& fieldOf(std::string_view key) {
  for (const Field& f : fields())
    if (key == f.key) return f;
  assert(false && "no such field");
  return fields().front();
}

// Returns "" on success, else the key of the first field that is absent or malformed. The fields
// before it have been written to `m` by then, so on failure `m` is a mix of old and new. Members
// are looked up by key, so their order in the record does not matter.
std::string readFields(const Json& record, GameModel& m) {
  if (!record.IsObject()) return "(the record)";
  for (const Field& f : fields()) {
    const Json* v = eng::member(record, f.key);
    // Only absence is forgiven, and it leaves m.recap as it was; a recap that is there but
    // malformed still fails.
    if (!v && f.key == std::string_view(kRecap)) continue;  // a record from before the recap: none yet
    if (!v || !f.read(*v, m)) return f.key;
  }
  return "";
}

bool fitsDeck(const GameModel& m) {
  const GameCategory* deck = m.selectedCategory.get();
  if (!deck) return false;
  const int players = int(m.playersName.size());
  // These indexes point into playersName, so with 4 players only 0..3 pass.
  for (const auto* line : {&m.face.notFor, &m.face.noAlcohol, &m.lastCard.named})
    for (int i : *line)
      if (i < 0 || i >= players) return false;
  for (const PlayerSwitches& s : m.playersSwitches)
    if (s.partner < -1 || s.partner >= players) return false;
  const std::size_t slots = m.stopRuleArray.size();
  // A turning bottle is refused, so a game has to be put through resting() before it is written.
  // ruleOfSlot runs beside stopRuleArray, hence the equal sizes. nextPlayerText may be -1 (no
  // panel) or 0..3, one for each pair of texts.
  return indexesFit(m.usedSpinTheBottle, deck->Spin_the_Bottle) &&
         indexesFit(m.usedNeverHaveIEver, deck->Never_Have_I_Ever) && indexesFit(m.usedRules, deck->Rule) &&
         indexesFit(m.usedActions, deck->Action) && m.categoryIndex >= 0 && m.categoryIndex <= 3 &&
         m.playersCount >= 0 && m.playersCount <= 10 && m.playersName.size() <= 10 && m.numberOfCards >= 0 &&
         m.rounds.size() <= std::size_t(GameModel::kCountedCards) && slots <= 20 &&
         m.rulesInForce.ruleOfSlot().size() == slots && m.spinBottle != Bottle::Rotate && m.nextPlayerText >= -1 &&
         m.nextPlayerText < GameModel::kNextPlayerTexts;
}

}  // namespace game_record
