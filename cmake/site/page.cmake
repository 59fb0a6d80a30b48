# index.html from the web/index.html template: its inline scripts minified,
# the style and the first screens inside it, the files' names written in,
# and the policy with the hash of each inline block.

file(READ "${web}/index.html" page)
# What only a reader of the template needs goes, some 1 KB gzip of the
# page: its comments, and those and the spaces of its inline scripts
# (esbuild, kept to the syntax they are written in, which any browser
# runs far enough to say the game could not load).
string(REGEX REPLACE "<!--([^-]|-[^-])*-->\n?" "" page "${page}")
set(lean "")
set(rest "${page}")
# The search below, and the one for the policy's hashes, pass over a
# script holding a "<": it would go unminified and be refused by the
# page's policy. Counting the scripts catches that.
string(REGEX MATCHALL "<script>" tags "${page}")
list(LENGTH tags inline_scripts)
set(found 0)
while(rest MATCHES "<script>([^<]*)</script>")
  math(EXPR found "${found} + 1")
  set(code "${CMAKE_MATCH_1}")
  string(FIND "${rest}" "<script>${code}</script>" at)
  string(SUBSTRING "${rest}" 0 ${at} before)
  file(WRITE "${CLINKO_MODULE}/inline.js" "${code}")
  execute_process(COMMAND "${CLINKO_ESBUILD}" "${CLINKO_MODULE}/inline.js" --minify --target=es5 --log-level=warning
                  OUTPUT_VARIABLE small RESULT_VARIABLE failed)
  file(REMOVE "${CLINKO_MODULE}/inline.js")
  string(STRIP "${small}" small)
  # (A "<" would end the search for the scripts below and their hashes.)
  if(failed OR small MATCHES "<" OR small STREQUAL "")
    message(FATAL_ERROR "site.cmake: esbuild could not minify an inline script of web/index.html")
  endif()
  string(APPEND lean "${before}<script>${small}</script>")
  string(LENGTH "${before}<script>${code}</script>" n)
  string(SUBSTRING "${rest}" ${n} -1 rest)
endwhile()
if(NOT found EQUAL inline_scripts)
  message(FATAL_ERROR "site.cmake: an inline script of web/index.html holds a \"<\" (in its code or a "
                      "comment), which the build's search for the inline scripts passes over; write it another way")
endif()
set(page "${lean}${rest}")
# ---- the first screen, painted from index.html ----
# The style goes into the page, so that nothing but the page is needed to
# paint. The first screen of each language is the real start-up run natively by the
# program CLINKO_SNAPSHOT_TOOL (the Makefile builds it first) and drawn by
# the page's own modules in node (tools/snapshot.mjs). Without that
# program the page says "Loading…" until the wasm runs, as it did before.
file(READ "${CLINKO_MODULE}/style.css" CLINKO_STYLE)
string(STRIP "${CLINKO_STYLE}" CLINKO_STYLE)
string(APPEND CLINKO_STYLE "${CLINKO_PICTURES}")
set(CLINKO_SNAPSHOT "")
if(CLINKO_SNAPSHOT_TOOL)
  if(NOT CLINKO_NODE)
    message(FATAL_ERROR "site.cmake: making the first screen needs node (CLINKO_NODE)")
  endif()
  # A first visit's, and a player's who answered the privacy notice.
  foreach(lang en fr)
    foreach(start first --answered)
      set(answered "")
      if(start STREQUAL "--answered")
        set(answered --answered)
      endif()
      execute_process(COMMAND "${CLINKO_NODE}" "${CLINKO_SRC}/tools/snapshot.mjs" --clinko "${CLINKO_SNAPSHOT_TOOL}"
                              --lang ${lang} --data "${CLINKO_SRC}/data" ${answered}
                      OUTPUT_VARIABLE shot ERROR_VARIABLE why RESULT_VARIABLE failed)
      if(failed)
        message(FATAL_ERROR "site.cmake: the first screen (${lang} ${answered}) could not be made: ${why}")
      endif()
      string(APPEND CLINKO_SNAPSHOT "${shot}")
    endforeach()
  endforeach()
else()
  message(WARNING "site.cmake: CLINKO_SNAPSHOT_TOOL is not set (make web sets it): the page will show "
                  "\"Loading…\" until the wasm runs instead of its first screen")
endif()
# The page's policy is written in last: it names the hash of each inline
# script and of the inline style, which the build computes from the page.
set(CLINKO_CSP "@CLINKO_CSP@")
string(CONFIGURE "${page}" page @ONLY)
if(page MATCHES "@(CLINKO_[A-Z_]+|[A-Z_]+_(JS|CSS))@" AND NOT CMAKE_MATCH_0 STREQUAL "@CLINKO_CSP@")
  message(FATAL_ERROR "site.cmake: web/index.html names ${CMAKE_MATCH_0}, which the build does not know")
endif()
# Each inline script by its own (their text holds semicolons, which a
# CMake list would split at).
set(script_hashes "")
set(rest "${page}")
while(rest MATCHES "<script>([^<]*)</script>")
  string(SHA256 sum "${CMAKE_MATCH_1}")
  clinko_hex_to_base64("${sum}" hash)
  string(APPEND script_hashes " 'sha256-${hash}'")
  string(FIND "${rest}" "<script>${CMAKE_MATCH_1}</script>" at)
  math(EXPR at "${at} + 8")
  string(SUBSTRING "${rest}" ${at} -1 rest)
endwhile()
if(NOT script_hashes)
  message(FATAL_ERROR "site.cmake: web/index.html has no inline script")
endif()
if(NOT page MATCHES "<style>([^<]*)</style>")
  message(FATAL_ERROR "site.cmake: web/index.html has no inline style")
endif()
string(SHA256 sum "${CMAKE_MATCH_1}")
clinko_hex_to_base64("${sum}" style_hash)
set(CLINKO_CSP "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'${script_hashes}; style-src 'self' 'sha256-${style_hash}'; img-src 'self' data:; object-src 'none'; base-uri 'none'")
string(REPLACE "@CLINKO_CSP@" "${CLINKO_CSP}" page "${page}")
# The hosts' configurations send the same policy as a literal.
foreach(conf deploy/nginx.conf deploy/Caddyfile)
  file(READ "${CLINKO_SRC}/${conf}" text)
  string(FIND "${text}" "\"${CLINKO_CSP}\"" at)
  if(at EQUAL -1)
    message(WARNING "site.cmake: ${conf} sends another policy than the page's; it should send\n  ${CLINKO_CSP}")
  endif()
endforeach()
# With CLINKO_WEB_INLINE, the page carries what the first card needs but
# the script and the deck (cmake/site/inline.cmake).
if(CLINKO_WEB_INLINE)
  include("${CMAKE_CURRENT_LIST_DIR}/inline.cmake")
endif()
clinko_write("index.html" "${page}")
