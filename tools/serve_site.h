// Inside `clinko serve`: what a request path names in the site folder, and
// the rules for each file's headers. No HTTP library here, so that these can
// be read and tested on their own.
#pragma once

#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace serve {

// What the build's list says of its folder. Without a list (a folder not made
// by the build) every regular file but dotfiles may be served, none is kept
// for good, and the policy is the default one.
struct SiteList {
  bool present = false;
  std::unordered_set<std::string> files;      // relative paths
  std::unordered_set<std::string> immutable;  // names with a content hash
  std::string csp;
};

// Reads the list of `root` (canonical); a bad line is left out.
SiteList readSiteList(const std::filesystem::path& root);

// The list of a folder, read again when the build rewrites it.
class SiteListCache {
 public:
  explicit SiteListCache(std::filesystem::path root) : root_(std::move(root)) {}
  std::shared_ptr<const SiteList> get();

 private:
  std::filesystem::path root_;
  std::mutex mutex_;
  std::shared_ptr<const SiteList> list_;
  std::filesystem::file_time_type stamp_{};
  std::uintmax_t size_ = 0;
  bool checked_ = false;
};

inline constexpr const char* kDefaultCsp =
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; object-src 'none'; base-uri 'none'";
// The policy of an SVG picture opened on its own: a document then, whose
// scripts and loads it turns off. Shown as a picture, it takes no policy.
inline constexpr const char* kPictureCsp = "default-src 'none'";

// The security headers that act on the answer of a file, so that each goes
// only there. A policy and a referrer policy act on a document and on a
// worker's script: the pages, and the site's one worker, sw.js, get the
// page's policy. nosniff acts where an answer is loaded as a script or a
// style against its type: a script's own type passes without it, and a
// script load refuses a picture's type on its own, so it goes on the rest.
struct Guards {
  enum class Policy { None, Page, Picture } policy = Policy::None;
  bool referrer = false;
  bool nosniff = false;
};
Guards guardsFor(const std::filesystem::path& file);

struct Resolved {
  int status = 404;  // 200: `file`; 301: add a slash; else an error
  std::filesystem::path file;
  std::string rel;  // `file` relative to the root, with '/'
};

// `root` must be canonical; `list` may be null. 400 for a malformed path, 403
// for one that leads out of `root` (through a symlink), 301 for a folder
// named without its slash, 404 for a dotfile, a file off the list or
// anything that is not a file.
Resolved resolve(const std::filesystem::path& root, std::string_view urlPath, const SiteList* list);

// `p` with its symlinks resolved, if that is a regular file inside `root`.
std::optional<std::filesystem::path> regularInside(const std::filesystem::path& root, const std::filesystem::path& p);

std::string contentTypeFor(const std::filesystem::path& file);
// Whether an Accept-Encoding header allows `coding` (a q of 0 refuses it).
bool accepts(std::string_view header, std::string_view coding);
// An HTTP date (RFC 9110's IMF-fixdate), and back; nothing for a bad one.
std::string httpDate(std::time_t t);
std::optional<std::time_t> parseHttpDate(std::string_view s);
// Whether an If-None-Match header names `etag` (weakly compared, or "*").
bool etagMatches(std::string_view header, std::string_view etag);
// Part of a request made safe to print: it is the client's text.
std::string printable(std::string_view s);

}  // namespace serve
