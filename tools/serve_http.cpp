// The HTTP side of `clinko serve`, on libmicrohttpd: one epoll loop per
// thread of a small pool, so that a thousand idle or slow connections cost
// sockets and a little memory each, never a thread; files go out from their
// descriptor.
//
// Sections: connections, headers and ranges; the server (its sweeper, log
// and answers); the library's callbacks; start and stop.
#include <arpa/inet.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>
#include <unordered_set>

#include "tools/serve.h"
#include "tools/serve_site.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// ---- connections, headers and ranges ----

namespace {

// Nothing served here takes a body; a refused one is read and dropped up to
// this size so that the connection stays in step.
constexpr std::uint64_t kMaxBody = 64 * 1024;

// One TCP connection, known to the sweeper that cuts off slow senders.
struct Conn {
  // Owned by the library and never closed here; -1 when the library named none, and such a
  // connection is kept out of `conns`.
  int fd = -1;
  // When the next header block must be complete; set on opening and again after each answer, and
  // ignored while `busy`.
  Clock::time_point deadline;
  bool busy = false;  // a request is being answered: the header block is in
  // Already shut down by the sweeper, which then skips it until the library reports the close.
  bool cut = false;
};

// One request on a connection.
struct Pending {
  // Body bytes dropped so far, counted because a chunked body does not tell its length beforehand.
  std::uint64_t body = 0;
};

// Gives the words for the text body that error() writes.
const char* reasonFor(int status) {
  switch (status) {
    case 301: return "Moved Permanently";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Content Too Large";
    case 416: return "Range Not Satisfiable";
    case 501: return "Not Implemented";
    default: return "Error";
  }
}

bool isOneOf(std::string_view m, std::initializer_list<std::string_view> list) {
  for (auto x : list)
    if (m == x) return true;
  return false;
}

// An absent header and an empty one both give ""; where the difference matters, hasHeader() is
// asked.
std::string header(MHD_Connection* c, const char* name) {
  const char* v = MHD_lookup_connection_value(c, MHD_HEADER_KIND, name);
  return v ? v : "";
}

bool hasHeader(MHD_Connection* c, const char* name) {
  return MHD_lookup_connection_value(c, MHD_HEADER_KIND, name) != nullptr;
}

// A page's text, to read the names in its head; nothing for a big file.
std::string readSmall(const fs::path& file) {
  std::error_code ec;
  auto size = fs::file_size(file, ec);
  // Too big and unreadable look alike to the caller: empty text holds no tags, so preloadLinks()
  // finds nothing and the page goes out without a Link header.
  if (ec || size > 256 * 1024) return "";
  std::ifstream in(file, std::ios::binary);
  std::string text(size, '\0');
  if (!in.read(text.data(), static_cast<std::streamsize>(size))) return "";
  return text;
}

std::string hex(std::uint64_t v) {
  // Sixteen hex digits at most for 64 bits, and the closing null, fit into 20.
  char buf[20];
  std::snprintf(buf, sizeof buf, "%llx", static_cast<unsigned long long>(v));
  return buf;
}

// One range of "bytes=a-b", fitted to `size`: false when none of it exists.
// Several ranges, or a unit other than bytes, are ignored (the whole file
// goes), which HTTP allows.
enum class RangeFit { Whole, Part, Unsatisfiable };
// `first` and `last` are inclusive and written only for Part, so the caller's whole-file values
// survive the other outcomes. With a size of 1000, "bytes=0-99" gives 0 to 99, "bytes=-200" gives
// 800 to 999, "bytes=900-2000" is trimmed to 900 to 999, and "bytes=1000-" is Unsatisfiable.
RangeFit fitRange(std::string_view h, std::uint64_t size, std::uint64_t& first, std::uint64_t& last) {
  if (h.substr(0, 6) != "bytes=" || h.find(',') != std::string_view::npos) return RangeFit::Whole;
  h.remove_prefix(6);
  auto dash = h.find('-');
  if (dash == std::string_view::npos) return RangeFit::Whole;
  auto num = [](std::string_view s, std::uint64_t& out) {
    // Eighteen digits stay below 10^18, so the sum cannot overflow 64 bits; a longer number makes
    // the range ignored, not refused.
    if (s.empty() || s.size() > 18) return false;
    out = 0;
    for (char c : s) {
      if (c < '0' || c > '9') return false;
      out = out * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return true;
  };
  std::string_view a = h.substr(0, dash), b = h.substr(dash + 1);
  std::uint64_t x = 0, y = 0;
  if (a.empty()) {  // the last y bytes
    if (!num(b, y)) return RangeFit::Whole;
    if (y == 0 || size == 0) return RangeFit::Unsatisfiable;
    // Asking for more than there is gives the whole file: the last 5000 bytes of 1000 start at 0.
    first = y >= size ? 0 : size - y;
    last = size - 1;
    return RangeFit::Part;
  }
  if (!num(a, x) || (!b.empty() && !num(b, y))) return RangeFit::Whole;
  // A backwards range such as "bytes=9-3" is malformed rather than out of reach, so it is ignored.
  if (!b.empty() && y < x) return RangeFit::Whole;
  // For an empty file this holds for every start, so size - 1 below never wraps around.
  if (x >= size) return RangeFit::Unsatisfiable;
  first = x;
  last = b.empty() || y >= size ? size - 1 : y;
  return RangeFit::Part;
}

}  // namespace

// ---- the server: its sweeper, log and answers ----

struct StaticServer::Impl {
  ServeOptions opt;
  // The canonical folder, as start() resolved it; files are looked up and checked against this.
  fs::path root;
  serve::SiteListCache lists;
  MHD_Daemon* daemon = nullptr;
  int port = 0;

  std::mutex mutex;  // guards conns and each Conn
  std::unordered_set<Conn*> conns;
  std::condition_variable wake;
  // Guarded by `mutex` too, so that the sweeper cannot miss the change between its test and its
  // wait.
  bool stopping = false;
  std::thread sweeper;
  // Apart from `mutex`, so that a slow log does not hold up the sweeper or the connection
  // callbacks.
  std::mutex logMutex;

  // Members are set up in the order of their declaration, so `root` has copied `r` before `lists`
  // moves it away.
  Impl(const ServeOptions& o, fs::path r) : opt(o), root(r), lists(std::move(r)) {}

  Clock::time_point nextDeadline() const { return Clock::now() + std::chrono::milliseconds(opt.headerTimeoutMs); }

  // Cuts off every connection whose header block is late. shutdown() makes
  // the server's loop see the socket end and close it; the descriptor cannot
  // be closed under us, as its removal from `conns` waits for the lock.
  void sweep() {
    // Held through each pass over `conns` and let go only while waiting, which is when the
    // callbacks get their turn.
    std::unique_lock<std::mutex> lock(mutex);
    while (!stopping) {
      // With the default limit of 5000 ms, a late sender is cut off about 5.0 to 5.1 seconds after
      // its clock started. An early wake-up only costs one more pass.
      wake.wait_for(lock, std::chrono::milliseconds(100));
      auto now = Clock::now();
      for (Conn* c : conns) {
        if (c->busy || c->cut || c->deadline > now) continue;
        ::shutdown(c->fd, SHUT_RDWR);
        c->cut = true;
      }
    }
  }

  void log(std::string_view method, std::string_view path, int status) {
    if (!opt.log) return;
    std::lock_guard<std::mutex> lock(logMutex);
    // Method and path come from the client, so both go through printable() before they reach the
    // log.
    std::fprintf(opt.log, "%s %s %d\n", serve::printable(method).c_str(), serve::printable(path).c_str(), status);
    std::fflush(opt.log);
  }

  MHD_Result send(MHD_Connection* c, std::string_view method, std::string_view path, int status, MHD_Response* r,
                  bool close = false) {
    // After a request we could not read, the next one on the connection
    // cannot be trusted to start where we think it does.
    if (close) MHD_add_response_header(r, "Connection", "close");
    MHD_Result ok = MHD_queue_response(c, static_cast<unsigned>(status), r);
    MHD_destroy_response(r);
    log(method, path, status);
    return ok;
  }

  // An error's text is plain and never negotiated; a redirect passes its
  // referrer policy on to the request it leads to.
  MHD_Result error(MHD_Connection* c, std::string_view method, std::string_view path, int status,
                   const std::string& location = "") {
    std::string body = std::to_string(status) + " " + reasonFor(status) + "\n";
    MHD_Response* r = MHD_create_response_from_buffer(body.size(), body.data(), MHD_RESPMEM_MUST_COPY);
    MHD_add_response_header(r, "Content-Type", "text/plain; charset=utf-8");
    MHD_add_response_header(r, "Cache-Control", "no-cache");
    MHD_add_response_header(r, "X-Content-Type-Options", "nosniff");
    if (status == 405) MHD_add_response_header(r, "Allow", "GET, HEAD");
    if (!location.empty()) {
      MHD_add_response_header(r, "Location", location.c_str());
      MHD_add_response_header(r, "Referrer-Policy", "no-referrer");
    }
    return send(c, method, path, status, r, status == 400 || status == 413);
  }

  MHD_Result answerFile(MHD_Connection* c, std::string_view method, std::string_view url) {
    auto list = lists.get();
    serve::Resolved res = serve::resolve(root, url, list.get());
    if (res.status == 301) return error(c, method, url, 301, std::string(url) + "/");
    if (res.status != 200) return error(c, method, url, res.status);

    std::string acceptEncoding = header(c, "Accept-Encoding");
    fs::path body = res.file;
    std::string encoding;
    bool negotiated = false;  // the file has a twin: its answer depends on Accept-Encoding
    for (auto [coding, suffix] : {std::pair{"br", ".br"}, std::pair{"gzip", ".gz"}}) {
      fs::path twin = res.file;
      twin += suffix;
      auto real = serve::regularInside(root, twin);
      if (!real) continue;
      negotiated = true;
      if (encoding.empty() && serve::accepts(acceptEncoding, coding)) {
        body = *real;
        encoding = coding;
      }
    }

    int fd = ::open(body.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      if (fd >= 0) ::close(fd);
      return error(c, method, url, 403);
    }
    auto size = static_cast<std::uint64_t>(st.st_size);
    std::uint64_t mtimeNs =
        static_cast<std::uint64_t>(st.st_mtim.tv_sec) * 1000000000ull + static_cast<std::uint64_t>(st.st_mtim.tv_nsec);
    // The representation's own tag: each twin has its bytes, so its tag.
    std::string etag = "\"" + hex(size) + "-" + hex(mtimeNs) + (encoding.empty() ? "" : "-" + encoding) + "\"";
    std::string cache = list->immutable.count(res.rel) ? "public, max-age=31536000, immutable" : "no-cache";
    serve::Guards guards = serve::guardsFor(res.file);
    const std::string& pageCsp = list->csp.empty() ? std::string(serve::kDefaultCsp) : list->csp;

    // The same on a 304, which refreshes what the browser keeps. No
    // Last-Modified: the tag is what a browser checks with, and no answer
    // here is left to a freshness guessed from the file's age.
    auto common = [&](MHD_Response* r) {
      MHD_add_response_header(r, "Cache-Control", cache.c_str());
      if (negotiated) MHD_add_response_header(r, "Vary", "Accept-Encoding");
      MHD_add_response_header(r, "ETag", etag.c_str());
      if (guards.policy == serve::Guards::Policy::Page)
        MHD_add_response_header(r, "Content-Security-Policy", pageCsp.c_str());
      if (guards.policy == serve::Guards::Policy::Picture)
        MHD_add_response_header(r, "Content-Security-Policy", serve::kPictureCsp);
      if (guards.referrer) MHD_add_response_header(r, "Referrer-Policy", "no-referrer");
      if (guards.nosniff) MHD_add_response_header(r, "X-Content-Type-Options", "nosniff");
    };

    bool notModified = false;
    if (hasHeader(c, "If-None-Match")) {
      notModified = serve::etagMatches(header(c, "If-None-Match"), etag);
    } else if (auto since = serve::parseHttpDate(header(c, "If-Modified-Since"))) {
      notModified = st.st_mtim.tv_sec <= *since;
    }
    if (notModified) {
      ::close(fd);
      MHD_Response* r = MHD_create_response_from_buffer(0, nullptr, MHD_RESPMEM_PERSISTENT);
      common(r);
      return send(c, method, url, 304, r);
    }

    int status = 200;
    std::uint64_t first = 0, last = size ? size - 1 : 0;
    std::string range = header(c, "Range");
    if (!range.empty() && (!hasHeader(c, "If-Range") || header(c, "If-Range") == etag)) {
      switch (fitRange(range, size, first, last)) {
        case RangeFit::Whole: break;
        case RangeFit::Part: status = 206; break;
        case RangeFit::Unsatisfiable: {
          ::close(fd);
          std::string text = "416 Range Not Satisfiable\n";
          MHD_Response* r = MHD_create_response_from_buffer(text.size(), text.data(), MHD_RESPMEM_MUST_COPY);
          MHD_add_response_header(r, "Content-Type", "text/plain; charset=utf-8");
          MHD_add_response_header(r, "Cache-Control", "no-cache");
          MHD_add_response_header(r, "X-Content-Type-Options", "nosniff");
          // The size is the negotiated twin's.
          if (negotiated) MHD_add_response_header(r, "Vary", "Accept-Encoding");
          MHD_add_response_header(r, "Content-Range", ("bytes */" + std::to_string(size)).c_str());
          return send(c, method, url, 416, r);
        }
      }
    }

    MHD_Response* r;
    if (size == 0) {
      ::close(fd);
      r = MHD_create_response_from_buffer(0, nullptr, MHD_RESPMEM_PERSISTENT);
    } else {
      // The library sends from the descriptor (sendfile) and closes it.
      r = MHD_create_response_from_fd_at_offset64(last - first + 1, fd, first);
      if (!r) {
        ::close(fd);
        return error(c, method, url, 403);
      }
    }
    // Ranges are answered, but not offered: nothing here plays media, the
    // one thing a browser asks parts for.
    MHD_add_response_header(r, "Content-Type", serve::contentTypeFor(res.file).c_str());
    common(r);
    if (!encoding.empty()) MHD_add_response_header(r, "Content-Encoding", encoding.c_str());
    if (status == 206)
      MHD_add_response_header(
          r, "Content-Range",
          ("bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" + std::to_string(size)).c_str());
    if (res.file.extension() == ".html") {
      if (std::string links = preloadLinks(readSmall(res.file)); !links.empty())
        MHD_add_response_header(r, "Link", links.c_str());
    }
    return send(c, method, url, status, r);
  }

  // ---- the library's callbacks ----

  static Conn* connOf(MHD_Connection* c) {
    // Gives back the Conn that onConnection() stored; callers must expect null.
    const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    return info ? static_cast<Conn*>(info->socket_context) : nullptr;
  }

  // Called once when a connection opens and once when it closes; the Conn made at the first call
  // lives until the second.
  static void onConnection(void* cls, MHD_Connection* c, void** socketContext, MHD_ConnectionNotificationCode code) {
    auto* self = static_cast<Impl*>(cls);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
      const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD);
      auto* conn = new Conn;
      conn->fd = info ? info->connect_fd : -1;
      conn->deadline = self->nextDeadline();
      // A small answer goes out at once rather than after the peer's
      // delayed acknowledgement of its headers.
      int yes = 1;
      // Small packets are otherwise held back while earlier data is unacknowledged.
      if (conn->fd >= 0) ::setsockopt(conn->fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
      *socketContext = conn;
      std::lock_guard<std::mutex> lock(self->mutex);
      // From here the sweeper can see it, so every field must be set before this line.
      if (conn->fd >= 0) self->conns.insert(conn);
    } else if (code == MHD_CONNECTION_NOTIFY_CLOSED) {
      auto* conn = static_cast<Conn*>(*socketContext);
      if (!conn) return;
      {
        std::lock_guard<std::mutex> lock(self->mutex);
        // The sweeper reaches a Conn only through `conns` and under the lock, so once it is erased
        // here it can be deleted without the lock.
        self->conns.erase(conn);
      }
      delete conn;
      *socketContext = nullptr;
    }
  }

  // Ends one request, not the connection: frees its Pending and starts the header clock for the
  // next request on the same socket.
  static void onCompleted(void* cls, MHD_Connection* c, void** requestContext, MHD_RequestTerminationCode) {
    auto* self = static_cast<Impl*>(cls);
    delete static_cast<Pending*>(*requestContext);
    *requestContext = nullptr;
    if (Conn* conn = connOf(c)) {
      std::lock_guard<std::mutex> lock(self->mutex);
      conn->busy = false;
      // Without a fresh deadline, a kept connection would be cut off as soon as `busy` is cleared,
      // if its first deadline has passed.
      conn->deadline = self->nextDeadline();
    }
  }

  // The path is wanted as sent, still percent-encoded: the checks decode it.
  static size_t keepEscapes(void*, MHD_Connection*, char* s) { return std::strlen(s); }

  static MHD_Result onRequest(void* cls, MHD_Connection* c, const char* url, const char* method, const char*,
                              const char*, size_t* uploadSize, void** requestContext) {
    auto* self = static_cast<Impl*>(cls);
    std::string_view m = method;
    if (!*requestContext) {
      // The header block is in: from here the sweeper leaves it be. The
      // answer comes on the next call, as the library wants for keep-alive.
      if (Conn* conn = connOf(c)) {
        std::lock_guard<std::mutex> lock(self->mutex);
        conn->busy = true;
      }
      *requestContext = new Pending;
      bool known =
          m == "GET" || m == "HEAD" || isOneOf(m, {"POST", "PUT", "DELETE", "PATCH", "OPTIONS", "TRACE", "CONNECT"});
      if (!known) return self->error(c, m, url, 501);
      std::string length = header(c, "Content-Length");
      if (length.size() > 12 || (!length.empty() && std::strtoull(length.c_str(), nullptr, 10) > kMaxBody))
        return self->error(c, m, url, 413);
      return MHD_YES;
    }
    auto* pending = static_cast<Pending*>(*requestContext);
    if (*uploadSize) {  // a body, read and dropped
      pending->body += *uploadSize;
      *uploadSize = 0;
      return pending->body > kMaxBody ? MHD_NO : MHD_YES;  // an endless chunked body: cut off
    }
    if (m == "GET" || m == "HEAD") return self->answerFile(c, m, url);
    return self->error(c, m, url, 405);
  }
};

// ---- start and stop ----

StaticServer::StaticServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Does nothing more if stop() was called before, as the daemon is null by then.
StaticServer::~StaticServer() { stop(); }
int StaticServer::port() const { return impl_->port; }

void StaticServer::stop() {
  if (!impl_->daemon) return;
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // Set under the lock and before the notify, so the sweeper either sees it at its next test or
    // is woken from its wait.
    impl_->stopping = true;
  }
  impl_->wake.notify_all();
  // The sweeper ends before the daemon does, so it no longer touches sockets while the library
  // closes them.
  impl_->sweeper.join();
  // Connections still open are closed in here and onConnection() runs for them, so Impl must still
  // be whole.
  MHD_stop_daemon(impl_->daemon);
  impl_->daemon = nullptr;
}

std::unique_ptr<StaticServer> StaticServer::start(const ServeOptions& o, std::string* error) {
  // Callers may pass no `error`; the message is then dropped and null alone tells of the failure.
  auto fail = [&](std::string message) -> std::unique_ptr<StaticServer> {
    if (error) *error = std::move(message);
    return nullptr;
  };
  std::error_code ec;
  // A missing folder fails here through `ec`; a plain file gets through and is caught by the
  // is_directory() test.
  fs::path root = fs::canonical(o.dir, ec);
  if (ec || !fs::is_directory(root, ec)) return fail("'" + o.dir.string() + "' is not a folder");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  // The cast could cut a number that is too large, but the range test on the next line turns it
  // down before the address is used.
  addr.sin_port = htons(static_cast<uint16_t>(o.port));
  if (o.port < 0 || o.port > 65535 || inet_pton(AF_INET, o.host.c_str(), &addr.sin_addr) != 1)
    return fail("cannot listen on " + o.host + ":" + std::to_string(o.port));

  auto impl = std::make_unique<Impl>(o, root);
  // Callbacks and sweeper keep this plain pointer. It stays good when `impl` is moved below, as
  // only the owner changes, not the address.
  Impl* self = impl.get();
  unsigned threads = o.threads < 1 ? 1 : o.threads;
  // The port argument is 0 because the address option carries the port. The library's timeout
  // starts anew with each bit of traffic, so a sender giving one byte a second would never meet
  // it; the sweeper's deadline covers that case.
  impl->daemon = MHD_start_daemon(
      MHD_USE_EPOLL_INTERNAL_THREAD, 0, nullptr, nullptr, &Impl::onRequest, self, MHD_OPTION_SOCK_ADDR,
      reinterpret_cast<sockaddr*>(&addr), MHD_OPTION_LISTEN_BACKLOG_SIZE, 511u, MHD_OPTION_CONNECTION_LIMIT,
      o.connectionLimit, MHD_OPTION_PER_IP_CONNECTION_LIMIT, o.perAddressLimit, MHD_OPTION_CONNECTION_MEMORY_LIMIT,
      o.connectionMemory, MHD_OPTION_CONNECTION_TIMEOUT, static_cast<unsigned>(o.idleTimeoutS),
      MHD_OPTION_NOTIFY_CONNECTION, &Impl::onConnection, self, MHD_OPTION_NOTIFY_COMPLETED, &Impl::onCompleted, self,
      MHD_OPTION_UNESCAPE_CALLBACK, &Impl::keepEscapes, self, MHD_OPTION_THREAD_POOL_SIZE, threads, MHD_OPTION_END);
  // The sweeper has not been started yet, so Impl can simply be destroyed on this way out.
  if (!impl->daemon)
    return fail("cannot listen on " + o.host + ":" + std::to_string(o.port) + " (is the port already in use?)");
  // With port 0 the system picks a free one, so the real number has to be asked for.
  const MHD_DaemonInfo* info = MHD_get_daemon_info(impl->daemon, MHD_DAEMON_INFO_BIND_PORT);
  impl->port = info ? info->port : o.port;
  impl->sweeper = std::thread([self] { self->sweep(); });
  // The constructor is private, which rules out make_unique here.
  return std::unique_ptr<StaticServer>(new StaticServer(std::move(impl)));
}
