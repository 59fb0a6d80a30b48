// Sub-commands of the clinko program. Each takes its own argv, where
// argv[0] is the command's name.
#pragma once

int cmdServe(int argc, char** argv);
int cmdCheck(int argc, char** argv);
int cmdSimulate(int argc, char** argv);
int cmdSnapshot(int argc, char** argv);
