// The static web server: which paths resolve to files, and what the server
// answers over HTTP (types, caching, precompressed twins, errors, headers).
#include "tools/serve.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

void writeFile(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// A small site, a secret next to it, and symlinks that lead out to it.
class Site : public ::testing::Test {
 protected:
  void SetUp() override {
    base = fs::temp_directory_path() / ("clinko-serve-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(base);
    root = base / "site";
    writeFile(root / "index.html", "<h1>hi</h1>");
    writeFile(root / "a.wasm", std::string("\0asm", 4));
    writeFile(root / "a.wasm.gz", "GZ-TWIN");
    writeFile(root / "a.wasm.br", "BR-TWIN");
    writeFile(root / "app.3fa9c2d1.js", "js");
    writeFile(root / "app.3fa9c2d1.js.gz", "GZ-JS");
    writeFile(root / "sw.js", "sw");
    writeFile(root / "sub/b.json", "{}");
    writeFile(root / "game/index.html", "<p>game</p>");
    writeFile(root / "empty.txt", "");
    writeFile(base / "outside/secret.txt", "SECRET");
    fs::create_directory_symlink(base / "outside", root / "out");
    fs::create_symlink(base / "outside/secret.txt", root / "leak.txt");
    fs::create_symlink(base / "outside/secret.txt", root / "index2.html.gz");
    writeFile(root / "index2.html", "<p>2</p>");
  }
  void TearDown() override { fs::remove_all(base); }

  fs::path base, root;
};

// The server of a Site, listening on a free port in a thread.
class Served : public Site {
 protected:
  void SetUp() override {
    Site::SetUp();
    log = std::tmpfile();
    srv = makeStaticServer(root, log);
    port = srv->bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    thread = std::thread([this] { srv->listen_after_bind(); });
    while (!srv->is_running()) std::this_thread::yield();  // so that stop() is heard
    cli = std::make_unique<httplib::Client>("127.0.0.1", port);
    cli->set_url_encode(false);  // send hostile paths exactly as written
    cli->set_decompress(false);  // compare twins byte for byte
  }
  void TearDown() override {
    cli.reset();  // a kept-alive connection would hold stop() up
    srv->stop();
    thread.join();
    std::fclose(log);
    Site::TearDown();
  }

  std::string logText() {
    std::fflush(log);
    std::rewind(log);
    std::string s;
    for (int c; (c = std::fgetc(log)) != EOF;) s += static_cast<char>(c);
    return s;
  }

  std::FILE* log = nullptr;
  std::unique_ptr<httplib::Server> srv;
  int port = 0;
  std::thread thread;
  std::unique_ptr<httplib::Client> cli;
};

void expectSecurityHeaders(const httplib::Result& r, const std::string& what) {
  EXPECT_EQ(r->get_header_value("Content-Security-Policy"),
            "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; object-src 'none'; base-uri 'none'")
      << what;
  EXPECT_EQ(r->get_header_value("X-Content-Type-Options"), "nosniff") << what;
  EXPECT_EQ(r->get_header_value("Referrer-Policy"), "no-referrer") << what;
}

}  // namespace

TEST_F(Site, ResolveSafeFindsFilesAndFolderIndexes) {
  fs::path real = fs::canonical(root);
  struct Case {
    const char* url;
    fs::path want;
  } cases[] = {
      {"/", real / "index.html"},
      {"/index.html", real / "index.html"},
      {"/sub/b.json", real / "sub/b.json"},
      {"/game", real / "game/index.html"},
      {"/game/", real / "game/index.html"},
      {"/app.3f%61%39c2d1.js", real / "app.3fa9c2d1.js"},  // plain letters may be encoded
  };
  for (auto& c : cases) {
    auto got = resolveSafe(root, c.url);
    ASSERT_TRUE(got) << c.url;
    EXPECT_EQ(*got, c.want) << c.url;
  }
}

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
           "/sub",
           "/sub/",
           "/missing",
           "/index.html/",  // no such file, and no listings
       })
    EXPECT_FALSE(resolveSafe(root, url)) << url;
}

TEST_F(Served, ContentTypesAndCaching) {
  struct Case {
    const char* path;
    const char* type;
    const char* cache;
    std::string body;
  } cases[] = {
      {"/", "text/html; charset=utf-8", "no-cache", "<h1>hi</h1>"},
      {"/index.html?v=2", "text/html; charset=utf-8", "no-cache", "<h1>hi</h1>"},
      {"/a.wasm", "application/wasm", "no-cache", std::string("\0asm", 4)},
      {"/sub/b.json", "application/json", "no-cache", "{}"},
      {"/app.3fa9c2d1.js", "text/javascript", "public, max-age=31536000, immutable", "js"},
      {"/sw.js", "text/javascript", "no-cache", "sw"},
      {"/a.wasm.gz", "application/octet-stream", "no-cache", "GZ-TWIN"},
      {"/empty.txt", "text/plain; charset=utf-8", "no-cache", ""},
  };
  for (auto& c : cases) {
    auto r = cli->Get(c.path);
    ASSERT_TRUE(r) << c.path;
    EXPECT_EQ(r->status, 200) << c.path;
    EXPECT_EQ(r->get_header_value("Content-Type"), c.type) << c.path;
    EXPECT_EQ(r->get_header_value("Cache-Control"), c.cache) << c.path;
    EXPECT_EQ(r->body, c.body) << c.path;
    EXPECT_FALSE(r->has_header("Content-Encoding")) << c.path;
    expectSecurityHeaders(r, c.path);
  }
}

TEST_F(Served, PrecompressedTwins) {
  struct Case {
    const char* path;
    const char* acceptEncoding;
    const char* encoding;  // "" for the plain file
    std::string body;
  } cases[] = {
      {"/a.wasm", "gzip, deflate, br", "br", "BR-TWIN"},
      {"/a.wasm", "gzip", "gzip", "GZ-TWIN"},
      {"/a.wasm", "br;q=0, gzip;q=0.5", "gzip", "GZ-TWIN"},
      {"/a.wasm", "identity", "", std::string("\0asm", 4)},
      {"/app.3fa9c2d1.js", "br, gzip", "gzip", "GZ-JS"},  // no .br twin
      {"/index2.html", "gzip", "", "<p>2</p>"},           // the twin is a symlink out
  };
  for (auto& c : cases) {
    std::string what = std::string(c.path) + " with " + c.acceptEncoding;
    auto r = cli->Get(c.path, {{"Accept-Encoding", c.acceptEncoding}});
    ASSERT_TRUE(r) << what;
    EXPECT_EQ(r->status, 200) << what;
    EXPECT_EQ(r->get_header_value("Content-Encoding"), c.encoding) << what;
    EXPECT_EQ(r->body, c.body) << what;
    EXPECT_EQ(r->get_header_value("Vary"), "Accept-Encoding") << what;
  }
  // The type and the caching are those of the file, not of the twin.
  auto r = cli->Get("/app.3fa9c2d1.js", {{"Accept-Encoding", "gzip"}});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->get_header_value("Content-Type"), "text/javascript");
  EXPECT_EQ(r->get_header_value("Cache-Control"), "public, max-age=31536000, immutable");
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
  };
  for (auto& c : cases) {
    std::string what = std::string(c.method) + " " + c.path;
    httplib::Request req;
    req.method = c.method;
    req.path = c.path;
    if (req.method == "POST" || req.method == "PUT") req.body = "x=1";
    auto r = cli->send(req);
    ASSERT_TRUE(r) << what;
    EXPECT_EQ(r->status, c.status) << what;
    EXPECT_EQ(r->body.find("SECRET"), std::string::npos) << what;
    EXPECT_EQ(r->get_header_value("Content-Type"), "text/plain; charset=utf-8") << what;
    if (req.method != "HEAD") {
      EXPECT_EQ(r->body.substr(0, 3), std::to_string(c.status)) << what;
    }
    if (c.status == 405) {
      EXPECT_EQ(r->get_header_value("Allow"), "GET, HEAD") << what;
    }
    expectSecurityHeaders(r, what);
  }
}

TEST_F(Served, HeadMatchesGetWithoutBody) {
  for (const char* path : {"/a.wasm", "/sub/b.json", "/missing"}) {
    auto get = cli->Get(path);
    auto head = cli->Head(path);
    ASSERT_TRUE(get && head) << path;
    EXPECT_EQ(head->status, get->status) << path;
    EXPECT_TRUE(head->body.empty()) << path;
    EXPECT_EQ(head->get_header_value("Content-Length"), std::to_string(get->body.size())) << path;
    EXPECT_EQ(head->get_header_value("Content-Type"), get->get_header_value("Content-Type")) << path;
  }
}

TEST_F(Served, RangesAreFittedToTheFile) {
  struct Case {
    const char* path;
    const char* range;
    int status;
    const char* body;
    const char* contentRange;
  } cases[] = {
      {"/index.html", "bytes=0-3", 206, "<h1>", "bytes 0-3/11"},
      {"/index.html", "bytes=5-", 206, "i</h1>", "bytes 5-10/11"},
      {"/index.html", "bytes=5-100", 206, "i</h1>", "bytes 5-10/11"},
      {"/index.html", "bytes=-4", 206, "/h1>", "bytes 7-10/11"},
      {"/index.html", "bytes=-100", 206, "<h1>hi</h1>", "bytes 0-10/11"},
      {"/index.html", "bytes=11-20", 416, "416 Range Not Satisfiable\n", "bytes */11"},
      {"/index.html", "bytes=0-1,4-5", 200, "<h1>hi</h1>", ""},  // several: the whole file
      {"/missing", "bytes=0-1", 404, "404 Not Found\n", ""},     // error pages are whole
  };
  for (auto& c : cases) {
    std::string what = std::string(c.path) + " " + c.range;
    auto r = cli->Get(c.path, {{"Range", c.range}});
    ASSERT_TRUE(r) << what;
    EXPECT_EQ(r->status, c.status) << what;
    EXPECT_EQ(r->body, c.body) << what;
    EXPECT_EQ(r->get_header_value("Content-Range"), c.contentRange) << what;
  }
}

TEST_F(Served, BusyPortIsNotShared) {
  // httplib's default socket options would let a second server bind the same
  // port and take half of its requests.
  auto other = makeStaticServer(root, nullptr);
  EXPECT_FALSE(other->bind_to_port("127.0.0.1", port));
}

TEST_F(Served, RefusedBodyDoesNotDerailTheConnection) {
  // A POST's body is read and dropped, so the next request on the same
  // connection is understood.
  cli->set_keep_alive(true);
  auto post = cli->Post("/index.html", std::string(10000, 'x'), "text/plain");
  ASSERT_TRUE(post);
  EXPECT_EQ(post->status, 405);
  auto get = cli->Get("/sub/b.json");
  ASSERT_TRUE(get);
  EXPECT_EQ(get->status, 200);
  EXPECT_EQ(get->body, "{}");
}

TEST_F(Served, LogsOneLinePerRequestWithoutQueryOrHeaders) {
  ASSERT_TRUE(cli->Get("/a.wasm?token=abc", {{"Authorization", "Bearer hidden"}}));
  ASSERT_TRUE(cli->Get("/missing"));
  ASSERT_TRUE(cli->Post("/", "x", "text/plain"));
  srv->stop();  // the logger runs after the answer is sent
  thread.join();
  thread = std::thread([] {});
  EXPECT_EQ(logText(), "GET /a.wasm 200\nGET /missing 404\nPOST / 405\n");
}

// What a page names in its head, as a Link header; names that are not
// plain files of the site, or that would break the header's syntax, are
// left out.
TEST(PreloadLinks, NamesWhatTheHeadLoads) {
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
  writeFile(root / "p.html", R"(<head><link rel="preload" href="a.wasm" as="fetch" crossorigin></head>)");
  auto r = cli->Get("/p.html");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->get_header_value("Link"), "<a.wasm>; rel=preload; as=fetch; crossorigin");
  auto other = cli->Get("/sub/b.json");
  ASSERT_TRUE(other);
  EXPECT_FALSE(other->has_header("Link"));
}

TEST(DrawQr, HalfBlocksWithQuietZone) {
  // One dark module in a quiet zone of one: three rows, drawn two per line,
  // the odd last row over nothing.
  EXPECT_EQ(drawQr({{true}}, 1), "█▀█\n▀▀▀\n");
  EXPECT_EQ(drawQr({{true, false}, {false, true}}, 0), "▄▀\n");
}
