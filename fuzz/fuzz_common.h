// Shared parts of the fuzz targets: a native backend whose text resources
// can be replaced by the fuzz input, and the fixture folders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "platform/native/native_backend.h"

namespace fuzz {

inline std::filesystem::path fixtures() { return CLINKO_FUZZ_FIXTURES; }
inline std::filesystem::path gameData() { return fixtures() / "game"; }

inline std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Resources named in `texts` come from there, the rest from the data folder.
class Backend : public eng::NativeBackend {
 public:
  using NativeBackend::NativeBackend;
  std::map<std::string, std::string> texts;
  std::optional<std::string> loadText(const std::string& name) override {
    if (auto it = texts.find(name); it != texts.end()) return it->second;
    return NativeBackend::loadText(name);
  }
};

// A broken property of the code under test: report it as a crash.
#define FUZZ_CHECK(cond)                                                            \
  do {                                                                              \
    if (!(cond)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                                 \
    }                                                                               \
  } while (0)

}  // namespace fuzz
