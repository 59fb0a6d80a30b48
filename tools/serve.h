// `clinko serve`: a small static web server for the built web app.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The system's httplib is a compiled library built with these options; the
// header must see the same ones or its classes would not match the library.
#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#ifndef CPPHTTPLIB_ZLIB_SUPPORT
#define CPPHTTPLIB_ZLIB_SUPPORT
#endif
#ifndef CPPHTTPLIB_BROTLI_SUPPORT
#define CPPHTTPLIB_BROTLI_SUPPORT
#endif
#include <httplib.h>

// A server for the regular files inside `dir`, ready to bind and listen.
// One line per request goes to `log` (nothing when null).
std::unique_ptr<httplib::Server> makeStaticServer(const std::filesystem::path& dir, std::FILE* log = stderr);

// The file that a request for `urlPath` (the raw, still percent-encoded path
// of the request, without its query) may serve from `dir`, or nothing when
// the path is malformed, leaves `dir`, or names no regular file. A folder
// stands for its index.html.
std::optional<std::filesystem::path> resolveSafe(const std::filesystem::path& dir, std::string_view urlPath);

// Draws a QR code given as rows of modules (true = dark) for a terminal with
// a dark background: light modules are drawn, two rows per line, with a
// light quiet zone of `quiet` modules.
std::string drawQr(const std::vector<std::vector<bool>>& dark, int quiet = 4);

// The Link header value that asks a browser to preload what the page `html`
// names in its head (preload links, style sheets, classic scripts), or an
// empty string. Names that are not plain files of the same site are left out.
std::string preloadLinks(std::string_view html);
