#include <cstdio>

#include "tools/commands.h"

