// The preference store: restarts, interrupted and killed writes, what parses.
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <climits>
#include <map>
#include <random>

#include "engine_fixture.h"

namespace {

using namespace enginetest;

// ---------------------------------------------------------------- preference store

struct RecordingBackend : eng::NativeBackend {
  using NativeBackend::NativeBackend;
  std::vector<std::string> lines;
  void log(const std::string& line) override { lines.push_back(line); }
};

class EnginePrefs : public ::testing::Test {
 protected:
  fs::path dir = tempDir();
  fs::path file = dir / "prefs.txt";
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::remove(dir.parent_path(), ec);  // when it is empty
  }
};

TEST_F(EnginePrefs, ValuesSurviveARestart) {
  {
    RecordingBackend b({}, file);
    eng::Engine e(b);
    e.prefs().setInt("volume", 7);
    e.prefs().setInt("min", INT_MIN);
    e.prefs().setInt("max", INT_MAX);
    e.prefs().setInt("volume", -3);  // overwritten
    e.prefs().setInt("with space", 1);
    EXPECT_TRUE(e.prefs().persistent());
  }
  RecordingBackend b({}, file);
  eng::Engine e(b);
  EXPECT_EQ(e.prefs().getInt("volume", 0), -3);
  EXPECT_EQ(e.prefs().getInt("min", 0), INT_MIN);
  EXPECT_EQ(e.prefs().getInt("max", 0), INT_MAX);
  EXPECT_EQ(e.prefs().getInt("with space", 0), 1);
  EXPECT_EQ(e.prefs().getInt("absent", 42), 42);
  EXPECT_FALSE(e.prefs().hasKey("absent"));
  EXPECT_TRUE(b.lines.empty());
}

TEST_F(EnginePrefs, InterruptedWriteLeavesOldOrNewAndBrokenFilesAreNotTrusted) {
  const std::string oldText = eng::Prefs::serialise({{"a", 1}, {"b", 2}});
  const std::string newText = eng::Prefs::serialise({{"a", 10}, {"b", 20}});
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> damage;  // after the old store was saved
    int expectA;                                  // 0: empty store
    bool logged;
  } cases[] = {
      {"half-written temporary file", [&](const fs::path& f) { spit(f.string() + ".tmp", newText.substr(0, 20)); }, 1,
       false},
      {"complete temporary file never renamed", [&](const fs::path& f) { spit(f.string() + ".tmp", newText); }, 1,
       false},
      {"store cut off mid-line", [&](const fs::path& f) { spit(f, oldText.substr(0, oldText.size() - 6)); }, 0, true},
      {"store without the end line", [&](const fs::path& f) { spit(f, oldText.substr(0, oldText.size() - 4)); }, 0,
       true},
      {"store cut off after a full line", [&](const fs::path& f) { spit(f, "clinko-prefs 1\na=1\n"); }, 0, true},
      {"empty file", [&](const fs::path& f) { spit(f, ""); }, 0, true},
      {"garbage", [&](const fs::path& f) { spit(f, "\x01\x02zz=\nend\n"); }, 0, true},
      {"bad number", [&](const fs::path& f) { spit(f, "clinko-prefs 1\na=1x\nend\n"); }, 0, true},
      {"number out of range", [&](const fs::path& f) { spit(f, "clinko-prefs 1\na=99999999999\nend\n"); }, 0, true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(file);
    fs::remove(file.string() + ".tmp");
    ASSERT_TRUE(eng::NativeBackend::writeAtomically(file, oldText));
    c.damage(file);
    RecordingBackend b({}, file);
    eng::Engine e(b);
    EXPECT_EQ(e.prefs().getInt("a", 0), c.expectA);
    EXPECT_EQ(e.prefs().hasKey("b"), c.expectA != 0) << "all or nothing";
    EXPECT_EQ(b.lines.size(), c.logged ? 1u : 0u);
    // An unreadable store is kept beside the new one, as it was.
    const fs::path aside = file.string() + ".broken";
    EXPECT_EQ(fs::exists(aside), c.logged);
    if (c.logged) {
      // A store with a damaged line is rewritten with its good lines; any other is moved aside.
      std::map<std::string, int> kept;
      if (fs::exists(file)) {
        EXPECT_TRUE(eng::Prefs::parse(slurp(file), kept));
      }
      fs::remove(aside);
    }
    // The store keeps working and the next start reads what was written.
    e.prefs().setInt("a", 5);
    EXPECT_TRUE(e.prefs().persistent());
    std::map<std::string, int> parsed;
    EXPECT_TRUE(eng::Prefs::parse(slurp(file), parsed));
    EXPECT_EQ(parsed["a"], 5);
  }
}

TEST_F(EnginePrefs, ParseAcceptsOnlyWhatSerialiseWrites) {
  const std::map<std::string, int> values{{"a", 0}, {"b", -1}, {"long key", INT_MAX}, {"z", INT_MIN}};
  std::map<std::string, int> out;
  ASSERT_TRUE(eng::Prefs::parse(eng::Prefs::serialise(values), out));
  EXPECT_EQ(out, values);
  ASSERT_TRUE(eng::Prefs::parse(eng::Prefs::serialise({}), out));
  EXPECT_TRUE(out.empty());
  // Every cut of a store but the whole is refused.
  std::string text = eng::Prefs::serialise(values);
  for (std::size_t n = 0; n < text.size(); n++) EXPECT_FALSE(eng::Prefs::parse(text.substr(0, n), out)) << n;
}

TEST_F(EnginePrefs, KilledWriterLeavesACompleteOldOrNewStore) {
  // Each store holds 200 keys, all with the value of one generation; the
  // writer of round r writes the generations r*1000000 + 1, + 2 ...
  auto store = [](int gen) {
    std::map<std::string, int> m;
    for (int k = 0; k < 200; k++) m["key" + std::to_string(k)] = gen;
    return eng::Prefs::serialise(m);
  };
  ASSERT_TRUE(eng::NativeBackend::writeAtomically(file, store(0)));
  std::mt19937 rng(12345);
  const auto t0 = std::chrono::steady_clock::now();
  int rounds = 0, interrupted = 0, newer = 0;
  int last = 0;
  for (int r = 1; r <= 400; r++) {
    // A time cap keeps a slow, busy machine from stretching the test; 50 kills still show the property.
    if (std::chrono::steady_clock::now() - t0 > std::chrono::milliseconds(15000)) break;
    auto leftovers = [&] {  // temporary files of writes cut short
      int n = 0;
      for (auto& e : fs::directory_iterator(dir)) n += e.path() != file;
      return n;
    };
    const int before = leftovers();
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      for (int n = 1;; n++) eng::NativeBackend::writeAtomically(file, store(r * 1000000 + n));
    }
    ::usleep(useconds_t(rng() % 4000));
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));
    rounds++;
    if (leftovers() > before) interrupted++;

    std::map<std::string, int> values;
    ASSERT_TRUE(eng::Prefs::parse(slurp(file), values)) << "round " << r;
    ASSERT_EQ(values.size(), 200u);
    int gen = values.begin()->second;
    for (auto& [k, v] : values) ASSERT_EQ(v, gen) << "a store mixes two writes, round " << r;
    ASSERT_TRUE(gen == last || gen / 1000000 == r) << "round " << r << " read " << gen << " after " << last;
    if (gen != last) newer++;
    last = gen;
  }
  RecordProperty("kills", rounds);
  RecordProperty("kills_mid_write", interrupted);
  EXPECT_GE(rounds, 50);
  EXPECT_GT(interrupted, 0) << "no kill landed in the middle of a write";
  EXPECT_GT(newer, 0) << "the writer never completed a write";
  // And the engine starts from what is left.
  RecordingBackend b({}, file);
  eng::Engine e(b);
  EXPECT_EQ(e.prefs().getInt("key7", -1), last);
  EXPECT_TRUE(b.lines.empty());
}

}  // namespace
