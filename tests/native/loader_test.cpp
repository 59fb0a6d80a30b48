// The native side's files: data files read only when regular and bounded,
// and the preference file written safely and read back forgivingly.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/engine/engine.h"
#include "platform/native/native_backend.h"

namespace fs = std::filesystem;

namespace {

// The process id keeps test binaries that run at the same time apart. Anything left under the same
// name is wiped first, so a caller gets an empty folder, and calling again with the same tag
// clears what the earlier call's folder held.
fs::path freshDir(const std::string& tag) {
  fs::path dir = fs::temp_directory_path() / ("clinko-loader-" + tag + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The stream is a temporary, closed at the end of the statement, so the bytes are in the file
// before the caller's next line reads it.
void spit(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Collects the log lines in order instead of printing them, so the tests can compare their exact
// text and count.
struct LoggingBackend : eng::NativeBackend {
  using NativeBackend::NativeBackend;
  std::vector<std::string> lines;
  void log(const std::string& line) override { lines.push_back(line); }
};

}  // namespace

// Each damaged data file gives its reason at once; none blocks or grows.
TEST(DataFiles, OnlyBoundedRegularFilesAreRead) {
  fs::path dir = freshDir("data");
  spit(dir / "good.json", "[1]");
  // One byte past the limit, 4194305 in all, so it is the smallest file that has to be refused.
  spit(dir / "big.json", std::string(eng::kMaxDataFileBytes + 1, ' '));
  // Opening a FIFO for reading normally waits for a writer, and none ever comes here. A reader
  // that opened it plainly would hang.
  ASSERT_EQ(::mkfifo((dir / "fifo.json").c_str(), 0600), 0);
  // The link's target has to be judged, not the link: these devices never reach an end, so reading
  // until end of file would grow without limit.
  fs::create_symlink("/dev/zero", dir / "zero.json");
  fs::create_symlink("/dev/urandom", dir / "random.json");
  fs::create_directory(dir / "folder.json");
  fs::create_symlink("loop.json", dir / "loop.json");
  const std::pair<const char*, const char*> cases[] = {
      {"good", ""},
      {"absent", "missing"},
      {"big", "larger than 4194304 bytes"},
      {"fifo", "not a regular file (a device, FIFO or socket)"},
      {"zero", "not a regular file (a device, FIFO or socket)"},
      {"random", "not a regular file (a device, FIFO or socket)"},
      {"folder", "a folder, not a file"},
      {"loop", "unreadable (Too many levels of symbolic links)"},
  };
  for (auto [name, error] : cases) {
    SCOPED_TRACE(name);
    auto t0 = std::chrono::steady_clock::now();
    eng::FileText f = eng::readDataFile(dir / (std::string(name) + ".json"));
    // Checked only after the call returns, so it catches a slow refusal. A read that never
    // returned would hang the test here.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
    EXPECT_EQ(f.error, error);
    EXPECT_EQ(f.missing, std::string(name) == "absent");
    EXPECT_EQ(f.text, f.ok() ? "[1]" : "");
  }

  // The game's loader says why in the log and reads nothing.
  LoggingBackend b(dir);
  EXPECT_FALSE(b.loadText("fifo").has_value());
  EXPECT_EQ(b.lines, std::vector<std::string>{"fifo.json: not a regular file (a device, FIFO or socket)"});
  EXPECT_EQ(b.loadText("good"), "[1]");
  fs::remove_all(dir);
}

class PrefsFile : public ::testing::Test {
 protected:
  // Must be declared before `file`, whose initializer uses it.
  fs::path dir = freshDir("prefs");
  fs::path file = dir / "prefs.txt";
  void TearDown() override { fs::remove_all(dir); }
};

// A planted symlink at any fixed temporary name is left alone, and a write
// leaves nothing behind but the store.
TEST_F(PrefsFile, WritesThroughAFreshExclusiveFile) {
  fs::path victim = dir / "victim";
  spit(victim, "keep me");
  // A writer that opened prefs.txt.tmp by name would follow this link and overwrite "keep me" in
  // the victim.
  fs::create_symlink(victim, file.string() + ".tmp");
  ASSERT_TRUE(eng::NativeBackend::writeAtomically(file, "one"));
  ASSERT_TRUE(eng::NativeBackend::writeAtomically(file, "two"));
  EXPECT_EQ(slurp(file), "two");
  EXPECT_EQ(slurp(victim), "keep me");
  int entries = 0;
  // Skips the two entries the test planted, so the count is 1 when only prefs.txt is left.
  for (auto& e : fs::directory_iterator(dir)) entries += e.path() != victim && e.path() != file.string() + ".tmp";
  EXPECT_EQ(entries, 1) << "a temporary file was left behind";
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(PrefsFile, ADamagedLineCostsOnlyThatLine) {
  // Two of the four lines between the header and `end` are bad: "oops" is not a number, and the
  // control bytes hold no key and value. That leaves a and c, hence "2 dropped, 2 kept" below.
  spit(file, "clinko-prefs 1\na=1\nb=oops\n\x01\x02\nc=3\nend\n");
  LoggingBackend b({}, file);
  eng::Engine e(b);
  EXPECT_EQ(e.prefs().getInt("a", 0), 1);
  EXPECT_EQ(e.prefs().getInt("c", 0), 3);
  EXPECT_FALSE(e.prefs().hasKey("b"));
  ASSERT_EQ(b.lines.size(), 1u);
  EXPECT_EQ(b.lines[0], "preference store: 2 damaged line(s) dropped, 2 kept; the original is set aside");
  EXPECT_EQ(slurp(file.string() + ".broken"), "clinko-prefs 1\na=1\nb=oops\n\x01\x02\nc=3\nend\n");
  // Loading alone has rewritten the store: no value was set, yet the file now parses cleanly with
  // just the two kept entries.
  std::map<std::string, int> saved;
  EXPECT_TRUE(eng::Prefs::parse(slurp(file), saved));
  EXPECT_EQ(saved, (std::map<std::string, int>{{"a", 1}, {"c", 3}}));
}

// A store that is not a small regular file starts empty, without waiting.
TEST_F(PrefsFile, AnOversizedOrSpecialStoreStartsEmpty) {
  for (const char* kind : {"large", "fifo"}) {
    SCOPED_TRACE(kind);
    // Clears the previous round's files, since mkfifo fails on a name that exists.
    fs::remove(file);
    fs::remove(file.string() + ".broken");
    // The line is well formed, a key of 1048576 letters with the value 1, so only the size of the
    // file can keep the key out.
    if (std::string(kind) == "large") spit(file, "clinko-prefs 1\n" + std::string(1u << 20, 'a') + "=1\nend\n");
    else ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    LoggingBackend b({}, file);
    eng::Engine e(b);
    EXPECT_FALSE(e.prefs().hasKey(std::string(1u << 20, 'a')));
    ASSERT_FALSE(b.lines.empty());
    EXPECT_NE(b.lines[0].find(std::string(kind) == "large" ? "larger than" : "not a regular file"), std::string::npos)
        << b.lines[0];
    e.prefs().setInt("a", 2);
    EXPECT_TRUE(e.prefs().persistent());
  }
}
