#include <cstdio>

#include "tools/commands.h"

int cmdCheck(int, char**) { std::fprintf(stderr, "check: not built yet\n"); return 1; }
int cmdSimulate(int, char**) { std::fprintf(stderr, "simulate: not built yet\n"); return 1; }
int cmdServe(int, char**) { std::fprintf(stderr, "serve: not built yet\n"); return 1; }
