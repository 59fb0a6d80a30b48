// The clinko program: serve the web app, check the data, simulate games.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/commands.h"

// Hands the rest of the command line to the sub-command named by the first argument and exits with
// what it returns; a missing or unknown name prints the usage to stderr and exits with 2.
static int usage() {
  std::fprintf(stderr,
               "usage: clinko <command> [options]\n"
               "  serve [--port N] [--dir DIR] [--lan]   serve the web app\n"
               "  check [DATA_DIR]                       validate the game data\n"
               "  simulate --games N [options]           play whole games headless\n"
               "  snapshot [--lang en|fr] [options]      the first screen's render ops, as JSON\n");
  return 2;
}

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  std::string cmd = argv[1];
  if (cmd == "serve") return cmdServe(argc - 1, argv + 1);
  if (cmd == "check") return cmdCheck(argc - 1, argv + 1);
  if (cmd == "simulate") return cmdSimulate(argc - 1, argv + 1);
  if (cmd == "snapshot") return cmdSnapshot(argc - 1, argv + 1);
  if (cmd == "--help" || cmd == "-h" || cmd == "help") {
    // The 2 that usage() returns is dropped, so that asking for help counts as success.
    usage();
    return 0;
  }
  std::fprintf(stderr, "clinko: unknown command '%s'\n", cmd.c_str());
  return usage();
}
