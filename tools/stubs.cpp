#include <cstdio>

#include "tools/commands.h"

int cmdServe(int, char**) { std::fprintf(stderr, "serve: not built yet\n"); return 1; }
