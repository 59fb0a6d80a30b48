// `clinko serve`: a small static web server for the built web app, on an
// event-driven HTTP library so that slow or idle connections cost a socket
// and a little memory, never a thread.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ServeOptions {
  std::filesystem::path dir;       // the site: build/web/dist
  std::string host = "127.0.0.1";  // "0.0.0.0" for every interface
  int port = 0;                    // 0: any free port
  std::FILE* log = stderr;         // one line per request; nothing when null
  // A connection must send its whole header block within this time of
  // opening (or of its last answer): slow senders cannot hold a socket.
  int headerTimeoutMs = 5000;
  // Silence allowed while an answer is being sent to a slow reader.
  int idleTimeoutS = 30;
  unsigned connectionLimit = 4000;
  unsigned perAddressLimit = 64;             // ten phones of a party use a few each
  std::size_t connectionMemory = 32 * 1024;  // request headers included
  unsigned threads = 2;
};

// A running server; stopped when destroyed.
class StaticServer {
 public:
  // Binds and starts serving, or gives nothing and a message in `error`.
  static std::unique_ptr<StaticServer> start(const ServeOptions& options, std::string* error = nullptr);
  ~StaticServer();
  StaticServer(const StaticServer&) = delete;
  StaticServer& operator=(const StaticServer&) = delete;

  int port() const;
  void stop();  // waits for the server's threads

  struct Impl;

 private:
  explicit StaticServer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// The file that a request for `urlPath` (the raw, still percent-encoded path
// of the request, without its query) may serve from `dir`, or nothing when
// the path is malformed, leaves `dir`, names a dotfile or no regular file. A
// folder named with its final slash stands for its index.html.
std::optional<std::filesystem::path> resolveSafe(const std::filesystem::path& dir, std::string_view urlPath);

// Draws a QR code given as rows of modules (true = dark) for a terminal with
// a dark background: light modules are drawn, two rows per line, with a
// light quiet zone of `quiet` modules.
std::string drawQr(const std::vector<std::vector<bool>>& dark, int quiet = 4);

// The Link header value that asks a browser to preload what the page `html`
// names in its head (preload links, style sheets, classic scripts), or an
// empty string. Names that are not plain files of the same site are left out.
std::string preloadLinks(std::string_view html);

// The name of the list that the web build writes into its folder: the
// site's files, which of them are named by their content hash, and the
// page's content security policy. A dotfile, so it is never served.
inline constexpr const char* kSiteListName = ".clinko-files";
