// What a request path names in the site folder, and each file's headers.
//
// Sections: path checks; the build's file list; resolving a path; headers
// (types, guards, encodings); dates, validators and the log.
#include "tools/serve_site.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "tools/serve.h"

namespace fs = std::filesystem;

namespace serve {
// ---- path checks ----

namespace {

// Gives -1 for anything but a hex digit, which decodePath takes as a malformed escape.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent-decodes a request path. Control bytes and backslashes have no place
// in a file name here, and an encoded '/', '\', '.' or '%' only serves to slip
// a separator or a dot segment past the checks, so all of them are refused.
std::optional<std::string> decodePath(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '%') {
      // Both digits must be there: in "/%4" the '%' stands at 1, 1 + 2 reaches the size of 3, and
      // the path is refused.
      if (i + 2 >= s.size()) return std::nullopt;
      int hi = hexValue(s[i + 1]), lo = hexValue(s[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      c = static_cast<unsigned char>(hi * 16 + lo);
      i += 2;
      if (c == '/' || c == '\\' || c == '.' || c == '%') return std::nullopt;
    }
    // Runs after the decoding, so a raw control byte and one written as "%0a" are refused alike.
    // Bytes from 0x80 up pass, which lets UTF-8 names through.
    if (c < 0x20 || c == 0x7f || c == '\\') return std::nullopt;
    out += static_cast<char>(c);
  }
  return out;
}

// Compares whole path components, so "/srv/site2" is not inside "/srv/site", as a comparison of
// text would have it. It looks at names only: callers resolve symlinks and ".." first. The root
// counts as inside itself.
bool isInside(const fs::path& root, const fs::path& p) {
  auto [r, q] = std::mismatch(root.begin(), root.end(), p.begin(), p.end());
  return r == root.end();
}

bool hasDotSegment(const fs::path& rel) {
  for (const auto& seg : rel)
    if (!seg.empty() && seg.native()[0] == '.') return true;
  return false;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The items of a comma-separated header, trimmed.
template <typename F>
void forEachItem(std::string_view header, F&& f) {
  // The items are views into the header's own text, valid only as long as that is. Empty ones, as
  // in "a,,b", are skipped.
  while (!header.empty()) {
    auto comma = header.find(',');
    std::string_view item = trim(header.substr(0, comma));
    if (!item.empty()) f(item);
    header = comma == std::string_view::npos ? std::string_view() : header.substr(comma + 1);
  }
}

// A plain relative name, as the build writes them.
bool plainRel(std::string_view s) {
  if (s.empty() || s.size() > 300 || s[0] == '/' || s.find("..") != std::string_view::npos) return false;
  return std::all_of(s.begin(), s.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_' || c == '/';
  });
}

Resolved failed(int status) {
  Resolved r;
  r.status = status;
  return r;
}

}  // namespace

// ---- the build's file list ----

SiteList readSiteList(const fs::path& root) {
  SiteList list;
  std::ifstream in(root / kSiteListName);
  // With `present` still false, resolve() skips its check against the list. A list that opens but
  // is empty sets it, and then every file is refused.
  if (!in) return list;
  list.present = true;
  std::string line;
  int lines = 0;
  while (std::getline(in, line) && ++lines < 100000) {
    auto space = line.find(' ');
    if (space == std::string::npos) continue;
    // Only the first space separates, so a policy keeps the spaces within it. When several good
    // csp lines are there, the last one holds.
    std::string_view kind = std::string_view(line).substr(0, space), value = std::string_view(line).substr(space + 1);
    if (kind == "csp" && std::none_of(value.begin(), value.end(), [](char c) { return c < 0x20 || c == 0x7f; })) {
      list.csp = value;
    } else if ((kind == "file" || kind == "immutable") && plainRel(value)) {
      // An immutable name goes into both sets, so the build needs no second "file" line for it to
      // be served.
      list.files.emplace(value);
      if (kind == "immutable") list.immutable.emplace(value);
    }
  }
  return list;
}

std::shared_ptr<const SiteList> SiteListCache::get() {
  std::error_code ec;
  fs::path file = root_ / kSiteListName;
  // The stamp is taken before the list is read: if the file is rewritten in between, the old stamp
  // is stored with the new list and the next call just reads it again.
  auto stamp = fs::last_write_time(file, ec);
  auto size = ec ? 0 : fs::file_size(file, ec);
  // A missing list gets the same zero values that the fields start with. `checked_` is what makes
  // the first call build a list even then, so that get() does not return null.
  if (ec) stamp = {}, size = 0;
  std::lock_guard<std::mutex> lock(mutex_);
  if (!checked_ || stamp != stamp_ || size != size_) {
    list_ = std::make_shared<const SiteList>(readSiteList(root_));
    stamp_ = stamp;
    size_ = size;
    checked_ = true;
  }
  // Callers share ownership, so a list still in use by one request outlives its replacement here.
  return list_;
}

// ---- resolving a path ----

std::optional<fs::path> regularInside(const fs::path& root, const fs::path& p) {
  std::error_code ec;
  // weakly_canonical accepts a path whose end does not exist, so a missing file is only caught by
  // the is_regular_file test.
  fs::path real = fs::weakly_canonical(p, ec);
  if (ec || !isInside(root, real) || !fs::is_regular_file(real, ec)) return std::nullopt;
  return real;
}

// Turns the path into a relative name segment by segment, resolves that on disk, then checks the
// real file again: place, kind, dot segments and list. Checks on the text alone would miss where a
// symlink leads.
Resolved resolve(const fs::path& root, std::string_view urlPath, const SiteList* list) {
  if (urlPath.empty() || urlPath[0] != '/') return failed(400);
  auto decoded = decodePath(urlPath);
  if (!decoded || decoded->find("//") != std::string::npos) return failed(400);

  std::string_view rest = std::string_view(*decoded).substr(1);
  // "/" leaves `rest` empty and means the root's own page; "/a/" becomes "a" with wantsFolder set,
  // and gives 404 if "a" turns out to be a file.
  bool wantsFolder = rest.empty() || rest.back() == '/';
  if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  fs::path rel;
  while (!rest.empty()) {
    auto slash = rest.find('/');
    std::string_view seg = rest.substr(0, slash);
    if (seg == "." || seg == "..") return failed(400);
    // No segment can be empty or start with '/', since "//" was refused above. That matters
    // because /= with an absolute path would replace `rel` rather than extend it.
    rel /= std::string(seg);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
  }
  if (hasDotSegment(rel)) return failed(404);

  std::error_code ec;
  fs::path real = fs::weakly_canonical(root / rel, ec);
  if (ec) return failed(404);
  if (!isInside(root, real)) return failed(403);
  bool folder = fs::is_directory(real, ec);
  if (folder) {
    // index.html may itself be a symlink, so it is resolved and held to the root a second time.
    real = fs::weakly_canonical(real / "index.html", ec);
    if (ec) return failed(404);
    if (!isInside(root, real)) return failed(403);
  } else if (wantsFolder) {
    return failed(404);
  }
  if (!fs::is_regular_file(real, ec)) return failed(404);
  fs::path relReal = real.lexically_relative(root);
  // The requested name passed this test already, but a symlink "notes" may point to ".git/config"
  // inside the root; the real name shows it.
  if (hasDotSegment(relReal)) return failed(404);
  std::string name = relReal.generic_string();
  // The lookup uses the real file's name, not the requested one. It comes before the redirect, so
  // a folder whose page is not on the list gives 404 rather than 301.
  if (list && list->present && !list->files.count(name)) return failed(404);
  // Relative names in the folder's page must resolve inside the folder.
  if (folder && !wantsFolder) return failed(301);
  return {200, real, name};
}

// ---- headers: types, guards, encodings ----

std::string contentTypeFor(const fs::path& file) {
  static const std::pair<const char*, const char*> types[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".json", "application/json"},
      {".wasm", "application/wasm"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".txt", "text/plain; charset=utf-8"},
      {".webmanifest", "application/manifest+json"},
      {".ico", "image/x-icon"},
  };
  // Lowered first, so "LOGO.PNG" is found as ".png".
  std::string ext = lower(file.extension().string());
  for (auto& [e, type] : types)
    if (ext == e) return type;
  return "application/octet-stream";
}

Guards guardsFor(const fs::path& file) {
  Guards g;
  std::string type = contentTypeFor(file);
  // A prefix test, because the type of a page carries its charset after "text/html".
  if (type.rfind("text/html", 0) == 0 || file.filename() == "sw.js") {
    g.policy = Guards::Policy::Page;
    g.referrer = true;
  } else if (type == "image/svg+xml") {
    g.policy = Guards::Policy::Picture;
  }
  g.nosniff = type != "text/javascript" && type.rfind("image/", 0) != 0;
  return g;
}

bool accepts(std::string_view header, std::string_view coding) {
  bool found = false;
  forEachItem(header, [&](std::string_view item) {
    auto semi = item.find(';');
    if (found || lower(trim(item.substr(0, semi))) != coding) return;
    found = true;
    while (semi != std::string_view::npos) {
      std::string_view params = item.substr(semi + 1);
      semi = params.find(';');
      std::string p = lower(trim(params.substr(0, semi)));
      p.erase(std::remove_if(p.begin(), p.end(), [](char c) { return c == ' ' || c == '\t'; }), p.end());
      // A coding without a q stays allowed. "gzip; q = 0.5" is "q=0.5" by now and gives true;
      // "q=0", or text that is no number, gives 0 and so false.
      if (p.rfind("q=", 0) == 0) found = std::strtod(p.c_str() + 2, nullptr) > 0;
    }
  });
  return found;
}

// ---- dates, validators and the log ----

namespace {
// In the order of tm_wday and tm_mon, which both count from 0. parseHttpDate searches the months
// too.
const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
}  // namespace

// Written by hand rather than with strftime, whose names follow the locale.
std::string httpDate(std::time_t t) {
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[tm.tm_wday], tm.tm_mday,
                kMonths[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

std::optional<std::time_t> parseHttpDate(std::string_view s) {
  // "Sun, 06 Nov 1994 08:49:37 GMT": the one form that senders must use.
  if (s.size() != 29 || s.substr(3, 2) != ", " || s.substr(25) != " GMT") return std::nullopt;
  std::tm tm{};
  // Reads exactly n digits at a fixed place. The length check above keeps each index used here
  // within the text.
  auto num = [&](std::size_t at, std::size_t n, int& out) {
    out = 0;
    for (std::size_t i = at; i < at + n; ++i) {
      if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
      out = out * 10 + (s[i] - '0');
    }
    return true;
  };
  int year = 0;
  // Places in the sample date: day 5, month 8, year 12, hour 17, minute 20, second 23. The
  // weekday's name is not compared with the date.
  if (!num(5, 2, tm.tm_mday) || !num(12, 4, year) || !num(17, 2, tm.tm_hour) || !num(20, 2, tm.tm_min) ||
      !num(23, 2, tm.tm_sec) || s[7] != ' ' || s[11] != ' ' || s[16] != ' ' || s[19] != ':' || s[22] != ':')
    return std::nullopt;
  tm.tm_mon = -1;
  for (int m = 0; m < 12; ++m)
    if (s.substr(8, 3) == kMonths[m]) tm.tm_mon = m;
  // A second of 60 is let through for leap seconds.
  if (tm.tm_mon < 0 || tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_hour > 23 || tm.tm_min > 59 || tm.tm_sec > 60)
    return std::nullopt;
  tm.tm_year = year - 1900;
  // timegm reads the fields as UTC, as gmtime_r wrote them; mktime would shift them by the local
  // time zone.
  return timegm(&tm);
}

bool etagMatches(std::string_view header, std::string_view etag) {
  // Drops the weak mark, so W/"a1" and "a1" count as the same tag.
  auto opaque = [](std::string_view t) { return t.substr(0, 2) == "W/" ? t.substr(2) : t; };
  bool match = false;
  forEachItem(header, [&](std::string_view item) { match = match || item == "*" || opaque(item) == opaque(etag); });
  return match;
}

std::string printable(std::string_view s) {
  std::string out;
  for (char c : s) {
    // Tested before a character is added: 200 characters pass whole, and a 201st puts "..." in
    // place of the rest.
    if (out.size() >= 200) return out + "...";
    out += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
  }
  // An empty text prints as "-", so its place in a line stays visible.
  return out.empty() ? "-" : out;
}

}  // namespace serve

std::optional<fs::path> resolveSafe(const fs::path& dir, std::string_view urlPath) {
  std::error_code ec;
  // resolve() needs a canonical root, since it compares it with resolved paths; a folder that does
  // not exist ends here.
  fs::path root = fs::canonical(dir, ec);
  if (ec) return std::nullopt;
  serve::Resolved r = serve::resolve(root, urlPath, nullptr);
  // A 301 counts as a failure too, so a folder named without its slash gives nothing. With the
  // null list above, files are not held to the build's list.
  if (r.status != 200) return std::nullopt;
  return r.file;
}
