// The static web server: which paths resolve to files, and what the server
// answers over HTTP (types, caching, precompressed twins, revalidation,
// errors, headers, the connection's handling).
#include "tools/serve.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "tests/native/http_client.h"

namespace fs = std::filesystem;
using testhttp::Conn;
using testhttp::fetch;
using testhttp::request;

namespace {

// Creates the folders above the file first, so a nested name such as sub/b.json needs no setup of
// its own. An existing file is replaced.
void writeFile(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// The sha256 entry is in the site's list but not in the policy sent without a list, so a match
// shows that the header came from the list.
const char* const kCsp =
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval' 'sha256-abc='; object-src 'none'; base-uri 'none'";

// A small site with the build's list, a secret next to it, and symlinks
// that lead out to it.
class Site : public ::testing::Test {
 protected:
  void SetUp() override {
    base = fs::temp_directory_path() / ("clinko-serve-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(base);
    root = base / "site";
    const std::pair<const char*, std::string> files[] = {
        {"index.html", "<h1>hi</h1>"},
        {"a.wasm", std::string("\0asm", 4)},
        {"a.wasm.gz", "GZ-TWIN"},
        {"a.wasm.br", "BR-TWIN"},
        {"app.3fa9c2d1.js", "js"},
        {"app.3fa9c2d1.js.gz", "GZ-JS"},
        {"other.12345678.js", "looks hashed, is not"},
        {"sw.js", "sw"},
        {"pic.svg", "<svg/>"},
        {"sub/b.json", "{}"},
        {"game/index.html", "<p>game</p>"},
        {"empty.txt", ""},
        {"unlisted.txt", "not of this build"},
        {".env", "SECRET"},
        {"sub/.hidden", "SECRET"},
    };
    for (auto& [name, text] : files) writeFile(root / name, text);
    writeFile(base / "outside/secret.txt", "SECRET");
    fs::create_directory_symlink(base / "outside", root / "out");
    fs::create_symlink(base / "outside/secret.txt", root / "leak.txt");
    fs::create_symlink(base / "outside/secret.txt", root / "index2.html.gz");
    fs::create_symlink(root / ".env", root / "env.txt");
    writeFile(root / "index2.html", "<p>2</p>");
  }
  void TearDown() override { fs::remove_all(base); }

  void writeList() {
    std::string list = std::string("csp ") + kCsp + "\nimmutable app.3fa9c2d1.js\n";
    for (const char* f : {"index.html", "a.wasm", "other.12345678.js", "sw.js", "pic.svg", "sub/b.json",
                          "game/index.html", "empty.txt", "index2.html", "leak.txt", "env.txt", "p.html"})
      list += std::string("file ") + f + "\n";
    writeFile(root / kSiteListName, list);
  }

  fs::path base, root;
};

// The server of a Site with its list, listening on a free port.
class Served : public Site {
 protected:
  // GoogleTest calls only the most derived SetUp, so the base one is called by hand. It has to
  // come first, as it creates the folder that the list goes into.
  void SetUp() override {
    Site::SetUp();
    writeList();
    log = std::tmpfile();
    ServeOptions o;
    o.dir = root;
    o.log = log;
    std::string error;
    srv = StaticServer::start(o, &error);
    ASSERT_TRUE(srv) << error;
    port = srv->port();
  }
  // The order matters: the server writes to `log`, so it has to be gone before the stream is
  // closed, and the site's folder goes last.
  void TearDown() override {
    srv.reset();
    std::fclose(log);
    Site::TearDown();
  }

  std::optional<testhttp::Response> get(const std::string& path, const std::string& headers = "") {
    return fetch(port, "GET", path, headers);
  }

  // Moves the position of the stream that the server also writes to, so call it only once the
  // server has stopped.
  std::string logText() {
    std::fflush(log);
    std::rewind(log);
    std::string s;
    for (int c; (c = std::fgetc(log)) != EOF;) s += static_cast<char>(c);
    return s;
  }

  std::FILE* log = nullptr;
  std::unique_ptr<StaticServer> srv;
  int port = 0;
};

// Which of the guarding headers an answer carries: each only where it acts.
struct Guarded {
  const char* csp;  // "" for none
  bool referrer;
  bool nosniff;
};
constexpr Guarded kPage{kCsp, true, true}, kWorker{kCsp, true, false}, kPicture{"default-src 'none'", false, false},
    kScript{"", false, false}, kOther{"", false, true};

void expectGuards(const testhttp::Response& r, const Guarded& g, const std::string& what) {
  EXPECT_EQ(r.header("content-security-policy"), g.csp) << what;
  EXPECT_EQ(r.header("referrer-policy"), g.referrer ? "no-referrer" : "") << what;
  EXPECT_EQ(r.header("x-content-type-options"), g.nosniff ? "nosniff" : "") << what;
  EXPECT_FALSE(r.header("date").empty()) << what;
  // Nothing here is left to a freshness guessed from a file's age, and no
  // media asks for parts.
  EXPECT_FALSE(r.has("last-modified")) << what;
  EXPECT_FALSE(r.has("accept-ranges")) << what;
}

}  // namespace

TEST_F(Site, ResolveSafeFindsFilesAndFolderIndexes) {
  // resolveSafe returns paths with their links resolved. The temporary folder may itself lie
  // behind a symlink, so the expected paths have to start from the canonical root.
  fs::path real = fs::canonical(root);
  // In the encoded case %61 is "a" and %39 is "9", so 3f%61%39c2d1 decodes to 3fa9c2d1, the name
  // on disk.
  struct Case {
    const char* url;
    fs::path want;
  } cases[] = {
      {"/", real / "index.html"},
      {"/index.html", real / "index.html"},
      {"/sub/b.json", real / "sub/b.json"},
      {"/game/", real / "game/index.html"},
      {"/app.3f%61%39c2d1.js", real / "app.3fa9c2d1.js"},  // plain letters may be encoded
  };
  for (auto& c : cases) {
    auto got = resolveSafe(root, c.url);
    ASSERT_TRUE(got) << c.url;
    EXPECT_EQ(*got, c.want) << c.url;
  }
}

// resolveSafe gives the same empty result for every kind of refusal. RefusedRequests below tells
// them apart by status: 400 for a malformed path, 403 for a link out of the site, 404 for the
// rest, and 301 for a folder without its slash.
TEST_F(Site, ResolveSafeRefusesHostilePaths) {
  for (const char* url : {
           "../outside/secret.txt",
           "/../outside/secret.txt",
           "/sub/../../outside/secret.txt",
           "/sub/..",
           "/./index.html",
           "/%2e%2e/outside/secret.txt",
           "/%2E%2E/outside/secret.txt",
           "/..%2foutside/secret.txt",
           "/%2e%2e%2foutside%2fsecret.txt",
           "/sub%2fb.json",
           "/%252e%252e/outside/secret.txt",
           "//etc/passwd",
           "/sub//b.json",
           "/\\..\\outside\\secret.txt",
           "/sub\\b.json",
           "/index.html%00.png",
           "/index.html\n",
           "etc/passwd",
           "",
           "http://x/index.html",
           "/%",
           "/%2",
           "/%zz",
           "/out/secret.txt",
           "/out/",
           "/leak.txt",
           "/out/missing",  // symlinks out of the site
           "/.env",
           "/sub/.hidden",
           "/%2eenv",
           "/env.txt",  // dotfiles, also through a symlink
           "/sub",
           "/sub/",
           "/missing",
           "/index.html/",  // no such file, and no listings
           "/game",         // a folder without its slash is a redirect
       })
    EXPECT_FALSE(resolveSafe(root, url)) << url;
}

TEST_F(Served, ContentTypesAndCaching) {
  const char* kForGood = "public, max-age=31536000, immutable";
  struct Case {
    const char* path;
    const char* type;
    const char* cache;
    std::string body;
    Guarded guards;
    bool twins;  // a precompressed twin: the answer varies
  } cases[] = {
      {"/", "text/html; charset=utf-8", "no-cache", "<h1>hi</h1>", kPage, false},
      {"/index.html?v=2", "text/html; charset=utf-8", "no-cache", "<h1>hi</h1>", kPage, false},
      {"/a.wasm", "application/wasm", "no-cache", std::string("\0asm", 4), kOther, true},
      {"/sub/b.json", "application/json", "no-cache", "{}", kOther, false},
      {"/app.3fa9c2d1.js", "text/javascript", kForGood, "js", kScript, true},
      {"/other.12345678.js", "text/javascript", "no-cache", "looks hashed, is not", kScript, false},  // off the list
      {"/sw.js", "text/javascript", "no-cache", "sw", kWorker, false},
      {"/pic.svg", "image/svg+xml", "no-cache", "<svg/>", kPicture, false},
      {"/empty.txt", "text/plain; charset=utf-8", "no-cache", "", kOther, false},
      {"/game/", "text/html; charset=utf-8", "no-cache", "<p>game</p>", kPage, false},
  };
  for (auto& c : cases) {
    auto r = get(c.path);
    ASSERT_TRUE(r) << c.path;
    EXPECT_EQ(r->status, 200) << c.path;
    EXPECT_EQ(r->header("content-type"), c.type) << c.path;
    EXPECT_EQ(r->header("cache-control"), c.cache) << c.path;
    EXPECT_EQ(r->body, c.body) << c.path;
    EXPECT_FALSE(r->has("content-encoding")) << c.path;
    EXPECT_EQ(r->header("vary"), c.twins ? "Accept-Encoding" : "") << c.path;
    expectGuards(*r, c.guards, c.path);
  }
}

TEST_F(Served, PrecompressedTwins) {
  struct Case {
    const char* path;
    const char* acceptEncoding;
    const char* encoding;  // "" for the plain file
    std::string body;
    const char* vary = "Accept-Encoding";
  } cases[] = {
      {"/a.wasm", "gzip, deflate, br", "br", "BR-TWIN"},
      {"/a.wasm", "gzip", "gzip", "GZ-TWIN"},
      {"/a.wasm", "br;q=0, gzip;q=0.5", "gzip", "GZ-TWIN"},
      {"/a.wasm", "BR; Q=0.000, gzip", "gzip", "GZ-TWIN"},
      {"/a.wasm", "br;q=0, gzip;q=0", "", std::string("\0asm", 4)},
      {"/a.wasm", "identity", "", std::string("\0asm", 4)},
      {"/app.3fa9c2d1.js", "br, gzip", "gzip", "GZ-JS"},  // no .br twin
      {"/index2.html", "gzip", "", "<p>2</p>", ""},       // the twin is a symlink out: none
  };
  for (auto& c : cases) {
    std::string what = std::string(c.path) + " with " + c.acceptEncoding;
    auto r = get(c.path, std::string("Accept-Encoding: ") + c.acceptEncoding + "\r\n");
    ASSERT_TRUE(r) << what;
    EXPECT_EQ(r->status, 200) << what;
    EXPECT_EQ(r->header("content-encoding"), c.encoding) << what;
    EXPECT_EQ(r->body, c.body) << what;
    EXPECT_EQ(r->header("vary"), c.vary) << what;
  }
  // The type and the caching are those of the file, not of the twin.
  auto r = get("/app.3fa9c2d1.js", "Accept-Encoding: gzip\r\n");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->header("content-type"), "text/javascript");
  EXPECT_EQ(r->header("cache-control"), "public, max-age=31536000, immutable");
}

TEST_F(Served, RefusedRequests) {
  struct Case {
    const char* method;
    const char* path;
    int status;
  } cases[] = {
      {"GET", "/missing.html", 404},
      {"GET", "/sub/", 404},  // no listing
      {"GET", "/sub", 404},
      {"GET", "/unlisted.txt", 404},  // not a file of the build
      {"GET", "/a.wasm.gz", 404},     // twins go out as their file's answer only
      {"GET", "/.env", 404},
      {"GET", "/sub/.hidden", 404},
      {"GET", "/env.txt", 404},
      {"GET", "/.clinko-files", 404},  // the list itself
      {"GET", "/../outside/secret.txt", 400},
      {"GET", "/%2e%2e/outside/secret.txt", 400},
      {"GET", "/..%2foutside/secret.txt", 400},
      {"GET", "/%2e%2e%2foutside%2fsecret.txt", 400},
      {"GET", "//etc/passwd", 400},
      {"GET", "/\\..\\outside\\secret.txt", 400},
      {"GET", "/index.html%00", 400},
      {"GET", "/leak.txt", 403},
      {"GET", "/out/secret.txt", 403},
      {"HEAD", "/leak.txt", 403},
      {"POST", "/index.html", 405},
      {"PUT", "/index.html", 405},
      {"DELETE", "/index.html", 405},
      {"OPTIONS", "/index.html", 405},
      {"BREW", "/index.html", 501},
      {"GET", "/game", 301},
  };
  for (auto& c : cases) {
    std::string what = std::string(c.method) + " " + c.path;
    std::string m = c.method;
    auto r = fetch(port, m, c.path, m == "POST" || m == "PUT" ? "Content-Length: 3\r\n\r\nx=1" : "");
    ASSERT_TRUE(r) << what;
    EXPECT_EQ(r->status, c.status) << what;
    EXPECT_EQ(r->body.find("SECRET"), std::string::npos) << what;
    EXPECT_EQ(r->header("content-type"), "text/plain; charset=utf-8") << what;
    EXPECT_EQ(r->header("cache-control"), "no-cache") << what;
    if (m != "HEAD") {
      EXPECT_EQ(r->body.substr(0, 3), std::to_string(c.status)) << what;
    }
    EXPECT_EQ(r->header("allow"), c.status == 405 ? "GET, HEAD" : "") << what;
    EXPECT_EQ(r->header("location"), c.status == 301 ? "/game/" : "") << what;
    EXPECT_FALSE(r->has("vary")) << what;
    // Plain text runs nothing; a redirect hands its referrer policy on.
    expectGuards(*r, c.status == 301 ? Guarded{"", true, true} : kOther, what);
  }
}

// fetch tells the client that the answer to HEAD has no body; otherwise it would wait for the
// announced bytes until its time ran out. The missing page is included because the rule holds for
// errors too.
TEST_F(Served, HeadMatchesGetWithoutBody) {
  for (const char* path : {"/a.wasm", "/sub/b.json", "/missing"}) {
    auto g = fetch(port, "GET", path);
    auto h = fetch(port, "HEAD", path);
    ASSERT_TRUE(g && h) << path;
    EXPECT_EQ(h->status, g->status) << path;
    EXPECT_EQ(h->header("content-length"), std::to_string(g->body.size())) << path;
    EXPECT_EQ(h->header("content-type"), g->header("content-type")) << path;
    EXPECT_EQ(h->header("etag"), g->header("etag")) << path;
  }
}

TEST_F(Served, RangesAreFittedToTheFile) {
  // The page is 11 bytes long, at positions 0 to 10. "-4" asks for the last four, so it starts at
  // 11 - 4 = 7 and gives 7-10. An end past the file is cut to 10, and a suffix longer than the
  // file means all of it. A start of 11 is already past the last byte, hence 416.
  struct Case {
    const char* range;
    int status;
    const char* body;
    const char* contentRange;
  } cases[] = {
      {"bytes=0-3", 206, "<h1>", "bytes 0-3/11"},
      {"bytes=5-", 206, "i</h1>", "bytes 5-10/11"},
      {"bytes=5-100", 206, "i</h1>", "bytes 5-10/11"},
      {"bytes=-4", 206, "/h1>", "bytes 7-10/11"},
      {"bytes=-100", 206, "<h1>hi</h1>", "bytes 0-10/11"},
      {"bytes=11-20", 416, "416 Range Not Satisfiable\n", "bytes */11"},
      {"bytes=0-1,4-5", 200, "<h1>hi</h1>", ""},  // several: the whole file
      {"bytes=4-2", 200, "<h1>hi</h1>", ""},      // malformed: ignored
  };
  for (auto& c : cases) {
    auto r = get("/index.html", std::string("Range: ") + c.range + "\r\n");
    ASSERT_TRUE(r) << c.range;
    EXPECT_EQ(r->status, c.status) << c.range;
    EXPECT_EQ(r->body, c.body) << c.range;
    EXPECT_EQ(r->header("content-range"), c.contentRange) << c.range;
  }
  auto missing = get("/missing", "Range: bytes=0-1\r\n");  // error pages are whole
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->body, "404 Not Found\n");
  // A range of another version of the file gets the whole new one.
  auto stale = get("/index.html", "Range: bytes=0-3\r\nIf-Range: \"old\"\r\n");
  // The If-Range tag does not match the file's, so the Range header is ignored and the answer is
  // 200 instead of 206.
  ASSERT_TRUE(stale);
  EXPECT_EQ(stale->status, 200);
}

// A `no-cache` file is checked again at every use: it must cost a 304, not
// the whole file, while it has not changed.
TEST_F(Served, RevalidationAnswersNotModified) {
  auto first = get("/a.wasm");
  ASSERT_TRUE(first);
  std::string etag = first->header("etag");
  ASSERT_FALSE(etag.empty());
  // A date is still understood, from a browser that kept one of an older server.
  std::string later = "If-Modified-Since: Fri, 01 Jan 2100 00:00:00 GMT\r\n";
  auto br = get("/a.wasm", "Accept-Encoding: br\r\n");
  ASSERT_TRUE(br);
  EXPECT_NE(br->header("etag"), etag) << "each twin is a representation of its own";

  struct Case {
    std::string headers;
    int status;
  } cases[] = {
      {"If-None-Match: " + etag + "\r\n", 304},
      {"If-None-Match: \"other\", W/" + etag + "\r\n", 304},
      {"If-None-Match: *\r\n", 304},
      {"If-None-Match: \"other\"\r\n", 200},
      {"If-None-Match: " + br->header("etag") + "\r\n", 200},  // the plain file was asked for
      {"If-None-Match: " + br->header("etag") + "\r\nAccept-Encoding: br\r\n", 304},
      {later, 304},
      {"If-Modified-Since: Thu, 01 Jan 1970 00:00:00 GMT\r\n", 200},
      {"If-Modified-Since: yesterday\r\n", 200},
      {"If-None-Match: \"other\"\r\n" + later, 200},  // the tag decides
  };
  for (auto& c : cases) {
    auto r = get("/a.wasm", c.headers);
    ASSERT_TRUE(r) << c.headers;
    EXPECT_EQ(r->status, c.status) << c.headers;
    if (c.status == 304) {
      EXPECT_EQ(r->body, "") << c.headers;
      EXPECT_FALSE(r->header("etag").empty()) << c.headers;
      EXPECT_EQ(r->header("cache-control"), "no-cache") << c.headers;
      EXPECT_EQ(r->header("vary"), "Accept-Encoding") << c.headers;
    }
  }
  // A page's 304 repeats its guards, which refresh the kept copy's.
  auto page = get("/", "If-None-Match: " + get("/")->header("etag") + "\r\n");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 304);
  expectGuards(*page, kPage, "304 of /");

  // A new version of the file is a new tag.
  writeFile(root / "a.wasm", "new bytes");
  auto after = get("/a.wasm", "If-None-Match: " + etag + "\r\n");
  ASSERT_TRUE(after);
  EXPECT_EQ(after->status, 200);
  EXPECT_EQ(after->body, "new bytes");
}

TEST_F(Served, ConnectionsKeepStepWithTheirRequests) {
  // Pipelined requests are all answered, in order.
  Conn c(port);
  // All four go out in a single send before anything is read. The client keeps the bytes past the
  // current answer in its buffer, so each read below takes exactly one answer.
  ASSERT_TRUE(c.send(request("GET", "/sub/b.json") + request("HEAD", "/a.wasm") + request("GET", "/missing") +
                     request("GET", "/sw.js")));
  int want[] = {200, 200, 404, 200};
  for (int i = 0; i < 4; ++i) {
    // The second request is the HEAD. Its answer announces the 4 bytes of a.wasm but sends none,
    // so without the flag the client would take "HTTP" from the next answer as the body and lose
    // its place.
    auto r = c.read(i == 1);
    ASSERT_TRUE(r) << i;
    EXPECT_EQ(r->status, want[i]) << i;
  }

  // A refused body is read and dropped, so the next request is understood.
  Conn post(port);
  // If the 10000 bytes were left unread, the next request line would begin with a run of x and the
  // GET behind it would never be recognised.
  ASSERT_TRUE(post.send(request("POST", "/index.html", "Content-Length: 10000\r\n") + std::string(10000, 'x') +
                        request("GET", "/sub/b.json")));
  EXPECT_EQ(post.read()->status, 405);
  auto next = post.read();
  ASSERT_TRUE(next);
  EXPECT_EQ(next->body, "{}");

  // After a request it could not make sense of, the server closes (a
  // request line that is not one may get no answer at all).
  struct Bad {
    // The second case announces 99999999 bytes but sends no such body, so the server has to refuse
    // on the header alone instead of waiting for the rest.
    std::string request;
    int status;  // 0: any answer or none
  } bads[] = {
      {request("GET", "/%2e%2e/x"), 400},
      {request("POST", "/", "Content-Length: 99999999\r\n"), 413},
      {"GARBAGE\r\n\r\n", 0},
  };
  for (auto& bad : bads) {
    Conn b(port);
    // A valid request follows each bad one, so the connection must close even though more input is
    // there to be read.
    ASSERT_TRUE(b.send(bad.request + request("GET", "/sub/b.json")));
    auto r = b.read();
    if (bad.status) {
      ASSERT_TRUE(r) << bad.request;
      EXPECT_EQ(r->status, bad.status) << bad.request;
    }
    // If the read above already met the end of the stream, the client has closed its side and this
    // returns true at once. Otherwise it waits up to two seconds and drops what still arrives.
    EXPECT_TRUE(b.closedWithin(2000)) << bad.request;
  }
}

// The port belongs to the fixture's running server, so the second start has to fail and return no
// server. If both could listen, new connections might reach either one.
TEST_F(Served, BusyPortIsNotShared) {
  ServeOptions o;
  o.dir = root;
  o.port = port;
  o.log = nullptr;
  EXPECT_FALSE(StaticServer::start(o));
}

TEST_F(Served, LogsOneLinePerRequestWithoutQueryOrHeaders) {
  ASSERT_TRUE(get("/a.wasm?token=abc", "Authorization: Bearer hidden\r\n"));
  ASSERT_TRUE(get("/missing"));
  ASSERT_TRUE(fetch(port, "POST", "/", "Content-Length: 1\r\n\r\nx"));
  // Stopping comes first because logText moves the position of the stream the server logs to. Each
  // fetch above has its answer before the next begins, which fixes the order of the lines.
  srv->stop();
  EXPECT_EQ(logText(), "GET /a.wasm 200\nGET /missing 404\nPOST / 405\n");
}

// Without the build's list (a folder of one's own), every file but dotfiles
// is served, and none is kept for good.
TEST_F(Site, AFolderWithoutTheBuildsList) {
  ServeOptions o;
  o.dir = root;
  o.log = nullptr;
  auto srv = StaticServer::start(o);
  ASSERT_TRUE(srv);
  auto js = fetch(srv->port(), "GET", "/app.3fa9c2d1.js");
  ASSERT_TRUE(js);
  EXPECT_EQ(js->header("cache-control"), "no-cache");
  EXPECT_EQ(fetch(srv->port(), "GET", "/")->header("content-security-policy"),
            "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; object-src 'none'; base-uri 'none'");
  EXPECT_EQ(fetch(srv->port(), "GET", "/unlisted.txt")->status, 200);
  EXPECT_EQ(fetch(srv->port(), "GET", "/a.wasm.gz")->header("content-type"), "application/octet-stream");
  EXPECT_EQ(fetch(srv->port(), "GET", "/.env")->status, 404);
  // A build made while serving is picked up.
  writeList();
  EXPECT_EQ(fetch(srv->port(), "GET", "/unlisted.txt")->status, 404);
  EXPECT_EQ(fetch(srv->port(), "GET", "/app.3fa9c2d1.js")->header("cache-control"),
            "public, max-age=31536000, immutable");
}

// What a page names in its head, as a Link header; names that are not
// plain files of the site, or that would break the header's syntax, are
// left out.
TEST(PreloadLinks, NamesWhatTheHeadLoads) {
  // In the first page the manifest, the icon and the script in the body give no link, while upper
  // case tags and single quotes are understood. In the fourth, each link has one fault, such as
  // another host, a leading slash, a space, a percent sign, a missing `as`, or a ">" that would
  // end the link early and add a second. The last page ends inside a tag, so only the complete
  // link before it counts.
  struct Case {
    const char* html;
    const char* links;
  } cases[] = {
      {R"(<head><link rel="preload" id="w" href="clinko.ab12cd34.wasm" as="fetch" type="application/wasm" crossorigin>
<link rel="stylesheet" href="style.css"><link rel="manifest" href="m.webmanifest"><link rel="icon" href="i.svg">
<script src="clinko.js" defer></script><SCRIPT SRC='data/b.js'></SCRIPT></head><body><script src="late.js"></script>)",
       "<clinko.ab12cd34.wasm>; rel=preload; as=fetch; type=\"application/wasm\"; crossorigin, "
       "<style.css>; rel=preload; as=style, <clinko.js>; rel=preload; as=script, <data/b.js>; rel=preload; as=script"},
      {"<h1>hi</h1>", ""},
      {"<head><script>inline()</script><script type=module src=m.js></script></head>", ""},
      {R"(<head><link rel=preload href="https://elsewhere.example/x.js" as=script>
<link rel=preload href="//elsewhere.example/x.js" as=script><link rel=preload href="/abs.js" as=script>
<link rel=preload href="a.js>; rel=preload; as=script, <b.js" as=script><link rel=preload href="c.js" as="script
x"><link rel=preload href="d d.js" as=script><link rel=preload href="e.js"><link rel=stylesheet href="f%2e.css">)",
       ""},
      {"<head><link rel=preload href=a.json as=fetch crossorigin><link rel=preload href=b.json as=fetch",
       "<a.json>; rel=preload; as=fetch; crossorigin"},
  };
  for (auto& c : cases) EXPECT_EQ(preloadLinks(c.html), c.links) << c.html;
}

TEST_F(Served, PagesNameWhatToPreload) {
  // Written after the server has started. The page is already on the list, so the new file is
  // served without a restart.
  writeFile(root / "p.html", R"(<head><link rel="preload" href="a.wasm" as="fetch" crossorigin></head>)");
  auto r = get("/p.html");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->header("link"), "<a.wasm>; rel=preload; as=fetch; crossorigin");
  // The Link header belongs to pages, so a JSON file must not carry one.
  auto other = get("/sub/b.json");
  ASSERT_TRUE(other);
  EXPECT_FALSE(other->has("link"));
}

// Light modules are the ones drawn as blocks and dark ones are left blank. In the first code the
// middle column has light over dark, which gives the upper half block between two full ones.
TEST(DrawQr, HalfBlocksWithQuietZone) {
  // One dark module in a quiet zone of one: three rows, drawn two per line,
  // the odd last row over nothing.
  EXPECT_EQ(drawQr({{true}}, 1), "█▀█\n▀▀▀\n");
  // Left column: dark over light, so the lower half is drawn. Right column: light over dark, so
  // the upper half is.
  EXPECT_EQ(drawQr({{true, false}, {false, true}}, 0), "▄▀\n");
}
