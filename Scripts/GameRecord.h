// The game's state in the tab's session record: one table lists every field
// of GameModel with how it is written and how it is read back, and both the
// save and the restore walk that table, so a field cannot be kept on one side
// only. The deck is not in the table: the record names it (its category and a
// fingerprint of its cards) and the restore reads it again (GameScript).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Scripts/GameModel.h"
#include "platform/engine/json.h"

namespace game_record {

struct Field {
  const char* key;
  void (*write)(eng::JsonWriter&, const GameModel&);
  // False, leaving the rest alone, when the value is missing from the
  // record's object or of another shape.
  bool (*read)(const eng::Json& record, GameModel&);
};

const std::vector<Field>& fields();
// The field of the table with this key (one that is there).
const Field& fieldOf(std::string_view key);

// The evening's memory outlives a game: between games the session record
// keeps it on its own, under the same key, written by the same field.
constexpr const char* kEvening = "evening";

// Writes every field of the table as members of the object being written.
void writeFields(eng::JsonWriter& w, const GameModel& m);
// Reads every field into `m`; the key of the first that does not read, or ""
// when all did.
std::string readFields(const eng::Json& record, GameModel& m);

// Whether the indices and sizes of a game read back fit its deck and the
// game's limits (a record is only as good as the page that kept it).
bool fitsDeck(const GameModel& m);

}  // namespace game_record
