#include "native_backend.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace eng {

NativeBackend::NativeBackend(std::filesystem::path root, std::filesystem::path prefs)
    : dataRoot(std::move(root)), prefsFile(std::move(prefs)) {}

// Resource names are plain words; anything else could climb out of the folder.
static bool safeName(const std::string& n) {
  if (n.empty() || n.size() > 64) return false;
  for (char c : n)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
  return true;
}

std::optional<std::string> NativeBackend::loadText(const std::string& name) {
  if (!safeName(name)) return std::nullopt;
  for (const char* ext : {".json", ".txt"}) {
    std::ifstream in(dataRoot / (name + ext), std::ios::binary);
    if (!in) continue;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  return std::nullopt;
}

void NativeBackend::requestOrientation(Orientation o) {
  orientationRequests.push_back(o);
  if (!orientationLocked) orientation_ = o;
}

void NativeBackend::log(const std::string& line) {
  if (echoLog) std::fprintf(stderr, "%s\n", line.c_str());
}

std::optional<std::string> NativeBackend::prefsLoad() {
  if (prefsFile.empty()) return memoryPrefs.empty() ? std::nullopt : std::optional<std::string>(memoryPrefs);
  std::ifstream in(prefsFile, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  std::string text = s.str();
  return text;
}

void NativeBackend::prefsSetAside() {
  if (prefsFile.empty()) return;
  std::error_code ec;
  std::filesystem::rename(prefsFile, prefsFile.string() + ".broken", ec);  // replaces an older one
}

bool NativeBackend::prefsSave(const std::string& text) {
  if (!prefsWritable) return false;
  if (prefsFile.empty()) {
    memoryPrefs = text;
    return true;
  }
  return writeAtomically(prefsFile, text);
}

bool NativeBackend::writeAtomically(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::path tmp = path;
  tmp += ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) {
      ::close(fd);
      ::unlink(tmp.c_str());
      return false;
    }
    done += std::size_t(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    ::unlink(tmp.c_str());
    return false;
  }
  // rename() replaces the old file in one step: readers see old or new.
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return false;
  }
  std::filesystem::path dir = path.parent_path().empty() ? "." : path.parent_path();
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

std::filesystem::path findDataRoot(const char* argv0) {
  namespace fs = std::filesystem;
  if (const char* env = std::getenv("CLINKO_DATA"); env && *env) return env;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec && argv0) exe = fs::absolute(argv0, ec);
  for (fs::path dir = exe.parent_path(); !dir.empty(); dir = dir.parent_path()) {
    if (fs::exists(dir / "data" / "translation.json", ec)) return dir / "data";
    if (dir == dir.root_path()) break;
  }
#ifdef CLINKO_SOURCE_DATA
  return CLINKO_SOURCE_DATA;
#else
  return "data";
#endif
}

}  // namespace eng
