#include "native_backend.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "../engine/engine.h"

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
  if (!safeName(name) || heldBack.count(name)) return std::nullopt;
  for (const char* ext : {".json", ".txt"}) {
    FileText f = readDataFile(dataRoot / (name + ext));
    if (f.ok()) return std::move(f.text);
    if (!f.missing) {
      log(name + ext + ": " + f.error);
      return std::nullopt;
    }
  }
  return std::nullopt;
}

static bool readAll(int fd, std::size_t maxBytes, std::string& out, std::string& error) {
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::string("unreadable (") + std::strerror(errno) + ")";
      return false;
    }
    if (n == 0) return true;
    if (out.size() + std::size_t(n) > maxBytes) {
      error = "larger than " + std::to_string(maxBytes) + " bytes";
      return false;
    }
    out.append(buf, std::size_t(n));
  }
}

FileText readDataFile(const std::filesystem::path& path, std::size_t maxBytes) {
  FileText f;
  // O_NONBLOCK: opening a FIFO must not wait for a writer.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    f.missing = errno == ENOENT || errno == ENOTDIR;
    f.error = f.missing ? "missing" : std::string("unreadable (") + std::strerror(errno) + ")";
    return f;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) f.error = std::string("unreadable (") + std::strerror(errno) + ")";
  else if (S_ISDIR(st.st_mode)) f.error = "a folder, not a file";
  else if (!S_ISREG(st.st_mode)) f.error = "not a regular file (a device, FIFO or socket)";
  else if (std::uint64_t(st.st_size) > maxBytes) f.error = "larger than " + std::to_string(maxBytes) + " bytes";
  if (f.ok()) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // The size is checked again while reading: the file may grow meanwhile.
    if (!readAll(fd, maxBytes, f.text, f.error)) f.text.clear();
  }
  ::close(fd);
  return f;
}
void NativeBackend::requestOrientation(Orientation o) {
  orientationRequests.push_back(o);
  if (!orientationLocked) orientation_ = o;
}

void NativeBackend::log(const std::string& line) {
  if (echoLog) std::fprintf(stderr, "%s\n", line.c_str());
}

// The store is small; anything much larger is not one.
static constexpr std::size_t kMaxPrefsBytes = 256u << 10;

std::optional<std::string> NativeBackend::prefsLoad() {
  if (prefsFile.empty()) return memoryPrefs.empty() ? std::nullopt : std::optional<std::string>(memoryPrefs);
  FileText f = readDataFile(prefsFile, kMaxPrefsBytes);
  if (f.missing) return std::nullopt;
  if (!f.ok()) {
    log("preference store " + f.error);
    return std::string();  // unreadable: the engine sets it aside and starts empty
  }
  return salvagePrefs(f.text);
}

// A store whose first and last lines are whole but with a damaged line in
// between keeps its good lines; the original is set aside for a look later.
// A cut-off store is left to the engine, which trusts none of it.
std::string NativeBackend::salvagePrefs(const std::string& text) {
  std::map<std::string, int> values;
  if (Prefs::parse(text, values)) return text;
  const std::string frame = Prefs::serialise({});  // header line, then the end line
  const std::string header = frame.substr(0, frame.find('\n') + 1), end = frame.substr(header.size());
  if (text.size() < frame.size() || text.compare(0, header.size(), header) != 0 ||
      text.compare(text.size() - end.size(), end.size(), end) != 0)
    return text;
  std::size_t kept = 0, dropped = 0;
  for (std::size_t pos = header.size(); pos < text.size() - end.size();) {
    std::size_t nl = text.find('\n', pos);
    std::string line = text.substr(pos, nl - pos);
    pos = nl + 1;
    std::map<std::string, int> one;
    if (Prefs::parse(header + line + "\n" + end, one) && one.size() == 1) {
      values.insert(*one.begin());
      kept++;
    } else {
      dropped++;
    }
  }
  std::string good = Prefs::serialise(values);
  std::error_code ec;
  std::filesystem::path aside = prefsFile.string() + ".broken";
  std::filesystem::copy_file(prefsFile, aside, std::filesystem::copy_options::overwrite_existing, ec);
  log("preference store: " + std::to_string(dropped) + " damaged line(s) dropped, " + std::to_string(kept) +
      " kept; the original is set aside");
  if (!ec) writeAtomically(prefsFile, good);
  return good;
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
  // A fresh temporary name each time, created exclusively and never through
  // a symlink: a planted link or a second writer cannot redirect the write.
  std::filesystem::path dir = path.parent_path().empty() ? "." : path.parent_path();
  std::string tmp = (dir / ("." + path.filename().string() + ".XXXXXX")).string();
  int fd = ::mkostemp(tmp.data(), O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  ::fchmod(fd, 0600);
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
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
