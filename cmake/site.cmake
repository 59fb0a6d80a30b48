# Fills build/web/dist with the web build: the engine and the game compiled
# to WebAssembly, plus the page, its bridge, the service worker and the data.
# cmake/web.cmake defines the targets and runs this script after each link:
#   cmake -DCLINKO_SRC=... -DCLINKO_DIST=... -DCLINKO_MODULE=... -P cmake/site.cmake
# It writes:
#  - clinko.wasm and clinko.js (from CLINKO_MODULE, where the linker writes
#    them; the script followed by the page's modules under web/js, bundled)
#    under names with a hash of their content (clinko.3fa9c2d1.wasm), which
#    a server may let browsers keep for good;
#  - index.html from the web/index.html template, naming those files, with
#    the style, the pictures and the first screen of each language
#    (tools/snapshot.mjs) inside it;
#  - the data, with its list written into index.html (the files the page
#    may fetch) and the start files, what the page needs before main
#    (start.<hash>.json, and start.en.<hash>.json or start.fr.<hash>.json);
#    the cards one file per deck (data/Json_ENG_1.json ...);
#  - the web app manifest and its icons;
#  - sw.js, the service worker, with the list of every file above, a
#    version made of their content, so that any change in them makes a new
#    sw.js and a new cache, and what its install keeps (the page, the
#    hashed files, the logo), with each language's texts and decks;
#  - a .gz and a .br twin of every text and wasm file, which the server sends
#    to browsers that accept them.
# Files are only rewritten, and twins only remade, when their content
# changes; whatever an earlier build left that this one does not make is
# deleted.
#
# Its steps are in cmake/site/, in the order they run: files (helpers),
# data, code, page, worker, twins.

cmake_minimum_required(VERSION 3.21)  # file(COPY_FILE), IN_LIST
if(NOT CLINKO_SRC OR NOT CLINKO_DIST OR NOT CLINKO_MODULE)
  message(FATAL_ERROR "site.cmake needs CLINKO_SRC, CLINKO_DIST and CLINKO_MODULE")
endif()
set(web "${CLINKO_SRC}/web")
set(made "")  # the files of this build, relative to CLINKO_DIST
set(hashed "")  # those of them named by a hash of their content

foreach(step files data code page worker twins)
  include("${CMAKE_CURRENT_LIST_DIR}/site/${step}.cmake")
endforeach()
