// clinko simulate: its options, every number read whole and range-checked.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "tools/simulate.h"

namespace sim {

namespace {

// Goes to stdout for --help and to stderr after an unknown option. A new option that takes a value
// needs three edits: this text, the takesValue list and a branch in parseOptions.
const char* kUsage =
    "usage: clinko simulate --games N [--seed S] [--lang en|fr] [--players \"Ana,Ben,Chloé\"]\n"
    "                       [--rows R|MIN-MAX] [--category 1-4|all] [--json] [--verbose] [--data DIR]\n"
    "                       [--switches \"d,f=4,-,=2\" | --random-switches] [--no-memory]\n"
    "  --switches: each player's switches in roster order, one entry each: d drinks no alcohol,\n"
    "    f no flirty cards, c no contact cards, =N together with player N (both ways), - all on\n"
    "  --random-switches: every game draws switches and couples for its players from its seed\n"
    "  --no-memory: every game draws as an evening's first, not steered away from the cards\n"
    "    the same roster saw in its earlier games of the deck\n";

// One player's entry of --switches ("df=3"); false on a letter it does not know.
bool readSwitches(const std::string& entry, PlayerSwitches& s) {
  // Letters switch things off one by one and "=N" ends the entry, so it has to come last: "df=3"
  // clears alcohol and flirty, then sets partner 2 and returns. An empty entry changes nothing,
  // just like "-".
  for (std::size_t i = 0; i < entry.size(); i++) {
    char c = entry[i];
    if (c == '-') continue;
    if (c == 'd') s.alcohol = false;
    else if (c == 'f') s.flirty = false;
    else if (c == 'c') s.contact = false;
    else if (c == '=' && i + 1 < entry.size() && entry.size() - i <= 3) {
      // The length test above leaves room for two digits at most, enough for kMaxPlayers, so n
      // stays below 100 and cannot overflow.
      int n = 0;
      for (char x : entry.substr(i + 1)) {
        if (x < '0' || x > '9') return false;
        n = n * 10 + (x - '0');
      }
      if (n < 1 || n > kMaxPlayers) return false;
      // Players count from 1 on the command line and from 0 in partner.
      s.partner = n - 1;
      return true;
    } else {
      return false;
    }
  }
  return true;
}

// A whole decimal number from min to max, or a message naming the option.
bool number(const std::string& option, const std::string& text, long long min, long long max, long long& out) {
  // strtoll sets errno on overflow but never clears it, so an ERANGE left by an earlier call would
  // reject a good number.
  errno = 0;
  char* end = nullptr;
  // strtoll itself accepts a sign or a leading space. Such a text skips the call, which leaves end
  // null and fails the test below.
  long long v =
      text.empty() || text[0] == '-' || text[0] == '+' || text[0] == ' ' ? -1 : std::strtoll(text.c_str(), &end, 10);
  // A non-zero *end means characters were left over, as in "12x". On failure out keeps its old
  // value.
  if (text.empty() || !end || *end || errno == ERANGE || v < min || v > max) {
    std::fprintf(stderr, "simulate: %s takes a whole number from %lld to %lld, not \"%s\"\n", option.c_str(), min, max,
                 text.c_str());
    return false;
  }
  out = v;
  return true;
}

// Keeps empty pieces: "a,,b" gives three entries and "" gives one. The callers rely on this,
// --players to refuse an empty name and --switches to count an empty entry as a player.
std::vector<std::string> split(const std::string& s) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == ',') {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  out.push_back(cur);
  return out;
}

}  // namespace

// Reads the arguments from left to right into o, so a repeated option replaces its earlier value.
// After a false return o may be partly filled.
bool parseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    bool takesValue = a == "--games" || a == "--seed" || a == "--lang" || a == "--players" || a == "--rows" ||
                      a == "--category" || a == "--data" || a == "--switches";
    if (takesValue && i + 1 >= argc) {
      std::fprintf(stderr, "simulate: %s needs a value\n", a.c_str());
      return false;
    }
    // The next argument is taken as the value whatever it looks like, even if it starts with "--".
    std::string v = takesValue ? argv[++i] : "";
    long long n = 0;
    if (a == "--games") {
      if (!number(a, v, 1, 1000000, n)) return false;
      o.games = int(n);
    } else if (a == "--seed") {
      // The upper limit is the largest 32-bit unsigned value, so the cast below loses nothing.
      if (!number(a, v, 0, 4294967295LL, n)) return false;
      o.seed = std::uint32_t(n);
    } else if (a == "--lang") {
      if (v != "en" && v != "fr") {
        std::fprintf(stderr, "simulate: --lang takes en or fr, not \"%s\"\n", v.c_str());
        return false;
      }
      o.lang = v;
    } else if (a == "--players") {
      o.players = split(v);
      if (int(o.players.size()) > kMaxPlayers) {
        std::fprintf(stderr, "simulate: --players takes at most %d names (as the roster does), not %zu\n", kMaxPlayers,
                     o.players.size());
        return false;
      }
      for (auto& p : o.players)
        if (p.empty()) {
          std::fprintf(stderr, "simulate: --players has an empty name in \"%s\"\n", v.c_str());
          return false;
        }
    } else if (a == "--rows") {
      // Without a dash, substr takes the whole text and both ends are equal: "3" gives 3 to 3. The
      // low end is the minimum for the high end, so "2-5" passes and "5-2" is refused.
      auto dash = v.find('-');
      long long lo = 0, hi = 0;
      if (!number(a, v.substr(0, dash), 0, kMaxPlayers, lo)) return false;
      hi = lo;
      if (dash != std::string::npos && !number(a, v.substr(dash + 1), lo, kMaxPlayers, hi)) return false;
      o.rowsMin = int(lo);
      o.rowsMax = int(hi);
    } else if (a == "--category") {
      if (v == "all") {
        o.category = 0;
      } else if (v.size() == 1 && v[0] >= '1' && v[0] <= '4') {
        o.category = v[0] - '0';
      } else {
        std::fprintf(stderr, "simulate: --category takes 1, 2, 3, 4 or all, not \"%s\"\n", v.c_str());
        return false;
      }
    } else if (a == "--switches") {
      o.switches.clear();
      for (auto& entry : split(v)) {
        PlayerSwitches s;
        if (!readSwitches(entry, s)) {
          std::fprintf(stderr, "simulate: --switches: \"%s\" is not d, f, c, =N or - (see --help)\n", entry.c_str());
          return false;
        }
        o.switches.push_back(s);
      }
      if (int(o.switches.size()) > kMaxPlayers) {
        std::fprintf(stderr, "simulate: --switches takes at most %d entries\n", kMaxPlayers);
        return false;
      }
      // Runs once all entries are read, since a partner may come later in the list. A negative
      // partner means none. "=2,=1" passes because 0 points to 1 and 1 back to 0; "=2,=3,=1"
      // fails, as player 2 names player 3. The range test comes first and guards the indexing
      // after it.
      for (std::size_t i = 0; i < o.switches.size(); i++) {
        int p = o.switches[i].partner;
        if (p >= 0 && (std::size_t(p) >= o.switches.size() || std::size_t(p) == i ||
                       o.switches[std::size_t(p)].partner != int(i))) {
          std::fprintf(stderr, "simulate: --switches: player %zu is together with %d, who is not with them\n", i + 1,
                       p + 1);
          return false;
        }
      }
    } else if (a == "--random-switches") {
      o.randomSwitches = true;
    } else if (a == "--help" || a == "-h") {
      std::fprintf(stdout, "%s", kUsage);
      o.help = true;
      // Stops at once and leaves later arguments unread. The result is true, so the caller has to
      // look at o.help before it plays anything.
      return true;
    } else if (a == "--no-memory") {
      o.memory = false;
    } else if (a == "--json") {
      o.json = true;
    } else if (a == "--verbose") {
      o.verbose = true;
    } else if (a == "--data") {
      // With an error_code, is_directory reports a failed lookup as false instead of throwing.
      std::error_code ec;
      if (!std::filesystem::is_directory(v, ec)) {
        std::fprintf(stderr, "simulate: --data %s: no such data folder\n", v.c_str());
        return false;
      }
      o.data = v;
    } else {
      std::fprintf(stderr, "simulate: unknown option \"%s\"\n%s", a.c_str(), kUsage);
      return false;
    }
  }
  return true;
}

}  // namespace sim
