// Runs the clinko program built next to the test binaries and reads what it
// printed. Each run is cut off after a time limit, so a command that blocks
// fails its test instead of hanging the suite.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace clinko_test {

// The test binaries live in build/native/tests/native; the program in build/native.
inline std::string clinkoPath() {
  namespace fs = std::filesystem;
  return (fs::read_symlink("/proc/self/exe").parent_path() / ".." / ".." / "clinko").string();
}

// Runs `clinko ARGS`, killed after `seconds` (exit 137). Fills `out` with its
// stdout, and its stderr too unless `withStderr` is false. Returns the exit
// code, or 128 + the signal that ended it.
inline int runClinko(const std::string& args, std::string& out, int seconds, bool withStderr = true) {
  std::string cmd = "timeout -s KILL " + std::to_string(seconds) + " " + clinkoPath() + " " + args +
                    (withStderr ? " 2>&1" : " 2>/dev/null");
  FILE* p = popen(cmd.c_str(), "r");
  out.clear();
  if (!p) return -1;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int rc = pclose(p);
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : 128 + WTERMSIG(rc);
}

}  // namespace clinko_test
