# The web build: the engine and the game compiled to WebAssembly, plus the
# page, its bridge, the service worker and the data, all gathered in
# build/web/dist.
#
# This file has two roles. Included by CMakeLists.txt (EMSCRIPTEN builds), it
# defines the targets. Run as a script (cmake -DCLINKO_SRC=... -DCLINKO_DIST=...
# -DCLINKO_MODULE=... -P cmake/web.cmake) it fills the dist folder:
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

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.21)  # file(COPY_FILE), IN_LIST
  if(NOT CLINKO_SRC OR NOT CLINKO_DIST OR NOT CLINKO_MODULE)
    message(FATAL_ERROR "web.cmake needs CLINKO_SRC, CLINKO_DIST and CLINKO_MODULE")
  endif()
  set(web "${CLINKO_SRC}/web")
  set(made "")  # the files of this build, relative to CLINKO_DIST
  set(hashed "")  # those of them named by a hash of their content

  # Copies `src` to `rel` in the dist folder, unless it is there already.
  function(clinko_put src rel)
    get_filename_component(dir "${CLINKO_DIST}/${rel}" DIRECTORY)
    file(MAKE_DIRECTORY "${dir}")
    file(COPY_FILE "${src}" "${CLINKO_DIST}/${rel}" ONLY_IF_DIFFERENT)
    set(made ${made} "${rel}" PARENT_SCOPE)
  endfunction()

  # Writes `content` to `rel` in the dist folder, unless it is there already.
  function(clinko_write rel content)
    string(MAKE_C_IDENTIFIER "${rel}" id)
    set(tmp "${CLINKO_MODULE}/${id}.tmp")
    file(WRITE "${tmp}" "${content}")
    clinko_put("${tmp}" "${rel}")
    file(REMOVE "${tmp}")
    set(made ${made} PARENT_SCOPE)
  endfunction()

  # Copies `src` under its name with the first 8 hex digits of its SHA-256
  # before the extension; `var` gets the new name.
  function(clinko_put_hashed src var)
    if(NOT EXISTS "${src}")
      message(FATAL_ERROR "web.cmake: ${src} is missing")
    endif()
    file(SHA256 "${src}" sum)
    string(SUBSTRING "${sum}" 0 8 short)
    get_filename_component(stem "${src}" NAME_WLE)
    get_filename_component(ext "${src}" LAST_EXT)
    set(rel "${stem}.${short}${ext}")
    clinko_put("${src}" "${rel}")
    set(made ${made} PARENT_SCOPE)
    set(hashed ${hashed} "${rel}" PARENT_SCOPE)
    set(${var} "${rel}" PARENT_SCOPE)
  endfunction()

  # `hex` (the 64 digits of a SHA-256) in base64, as a policy names a hash.
  function(clinko_hex_to_base64 hex var)
    set(digits "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
    set(out "")
    foreach(i RANGE 0 54 6)  # ten groups of three bytes
      string(SUBSTRING "${hex}" ${i} 6 chunk)
      math(EXPR v "0x${chunk}")
      foreach(shift 18 12 6 0)
        math(EXPR k "(${v} >> ${shift}) & 63")
        string(SUBSTRING "${digits}" ${k} 1 c)
        string(APPEND out "${c}")
      endforeach()
    endforeach()
    string(SUBSTRING "${hex}" 60 4 chunk)  # the last two bytes, padded
    math(EXPR v "0x${chunk} << 2")
    foreach(shift 12 6 0)
      math(EXPR k "(${v} >> ${shift}) & 63")
      string(SUBSTRING "${digits}" ${k} 1 c)
      string(APPEND out "${c}")
    endforeach()
    set(${var} "${out}=" PARENT_SCOPE)
  endfunction()

  # The data. What every start needs goes into the start files below, not
  # into data/, so that nothing is downloaded twice.
  set(start_names scene translation txt_noticeEn txt_noticeFr txt_textEn txt_textFr)
  file(GLOB data_files LIST_DIRECTORIES false "${CLINKO_SRC}/data/*.json" "${CLINKO_SRC}/data/*.txt")
  file(GLOB pictures LIST_DIRECTORIES false "${CLINKO_SRC}/data/pictures/*.svg")
  set(names "")
  # The cards: one file per deck (tools/deck_files.mjs), so that a game
  # downloads only its deck; data/Json_ENG.json stays their one source.
  if(NOT CLINKO_NODE)
    message(FATAL_ERROR "web.cmake: the deck files need node (CLINKO_NODE)")
  endif()
  set(deck_dir "${CLINKO_MODULE}/decks")
  file(REMOVE_RECURSE "${deck_dir}")
  set(decks_ENG "")
  set(decks_FR "")
  foreach(f IN LISTS data_files)
    get_filename_component(n "${f}" NAME)
    get_filename_component(stem "${f}" NAME_WLE)
    if(stem IN_LIST start_names)
      continue()
    endif()
    if(stem MATCHES "^Json_(ENG|FR)$")
      set(c "${CMAKE_MATCH_1}")
      execute_process(COMMAND "${CLINKO_NODE}" "${CLINKO_SRC}/tools/deck_files.mjs" "${f}" "${deck_dir}"
                      OUTPUT_VARIABLE written ERROR_VARIABLE why RESULT_VARIABLE failed)
      if(failed)
        message(FATAL_ERROR "web.cmake: the decks of ${n} could not be written: ${why}")
      endif()
      string(REGEX MATCHALL "[^\n]+" written "${written}")
      foreach(d IN LISTS written)
        clinko_put("${deck_dir}/${d}" "data/${d}")
        list(APPEND names "${d}")
        list(APPEND decks_${c} "data/${d}")
      endforeach()
      continue()
    endif()
    clinko_put("${f}" "data/${n}")
    list(APPEND names "${n}")
  endforeach()
  # The pictures without their comments and the line breaks between tags,
  # which no picture draws (none has text of its own). They go into the
  # page's style as data: addresses, one rule each (.p-deck1{--pic:...},
  # which web/js/draw.js names), so that the first screen needs no request
  # per picture; the logo stays a file too, for the tab's and the app's icon.
  # The addresses are URL-encoded rather than base64, which gzip packs
  # better; with "<" and ">" encoded, the style holds no tag.
  set(CLINKO_PICTURES "")
  foreach(f IN LISTS pictures)
    get_filename_component(n "${f}" NAME)
    get_filename_component(stem "${f}" NAME_WLE)
    file(READ "${f}" svg)
    string(REGEX REPLACE "<!--([^-]|-[^-])*-->" "" svg "${svg}")
    string(REGEX REPLACE ">[ \t\r\n]+<" "><" svg "${svg}")
    string(STRIP "${svg}" svg)
    if(n STREQUAL "logo.svg")
      clinko_write("data/pictures/${n}" "${svg}\n")
    endif()
    string(FIND "${svg}" "'" quote)
    string(FIND "${svg}" "\\" backslash)
    if(NOT stem MATCHES "^[A-Za-z0-9_-]+$" OR NOT quote EQUAL -1 OR NOT backslash EQUAL -1)
      message(FATAL_ERROR "web.cmake: ${n} cannot go into the style as it is (its name, a ' or a backslash)")
    endif()
    string(REGEX REPLACE "[\t\r\n]+" " " svg "${svg}")
    string(REPLACE "%" "%25" svg "${svg}")
    string(REPLACE "#" "%23" svg "${svg}")
    string(REPLACE "<" "%3C" svg "${svg}")
    string(REPLACE ">" "%3E" svg "${svg}")
    string(REPLACE "\"" "'" svg "${svg}")
    string(APPEND CLINKO_PICTURES ".p-${stem}{--pic:url(\"data:image/svg+xml,${svg}\")}")
  endforeach()
  list(SORT names)
  list(JOIN names " " CLINKO_DATA_FILES)

  # What a start needs before the first frame, in files that the page
  # preloads beside the wasm (tools/start_files.mjs): start.json, the scene,
  # and start.en.json or start.fr.json, the texts of the player's language.
  # The decks of that language are fetched on their own, since one is only
  # read when a game starts.
  set(start_dir "${CLINKO_MODULE}/start")
  file(REMOVE_RECURSE "${start_dir}")
  execute_process(COMMAND "${CLINKO_NODE}" "${CLINKO_SRC}/tools/start_files.mjs" "${CLINKO_SRC}/data" "${start_dir}"
                  ERROR_VARIABLE why RESULT_VARIABLE failed OUTPUT_QUIET)
  if(failed)
    message(FATAL_ERROR "web.cmake: the start files could not be written: ${why}")
  endif()
  clinko_put_hashed("${start_dir}/start.json" CLINKO_START)
  clinko_put_hashed("${start_dir}/start.en.json" CLINKO_START_EN)
  clinko_put_hashed("${start_dir}/start.fr.json" CLINKO_START_FR)

  # The code, the page and what installs it.
  clinko_put_hashed("${CLINKO_MODULE}/clinko.wasm" CLINKO_WASM)
  # The page's one script: the module's loader, then the modules under
  # web/js bundled from main.js, each minified, in one file that a slow
  # network downloads beside the wasm before the first frame (two files
  # were a request more). The modules are strict code, and so stays their
  # bundle, in a function of its own: a 'use strict' at the file's top
  # would make the loader strict too. The style is minified the same way.
  if(NOT CLINKO_ESBUILD)
    message(FATAL_ERROR "web.cmake needs CLINKO_ESBUILD")
  endif()
  function(clinko_esbuild src out)
    execute_process(COMMAND "${CLINKO_ESBUILD}" "${src}" ${ARGN} --minify --legal-comments=none --log-level=warning
                            "--outfile=${out}"
                    RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "web.cmake: esbuild could not build ${src}")
    endif()
  endfunction()
  # The module's loader as the linker writes it keeps its long local names:
  # minified, it is a quarter smaller in gzip (its globals and the names it
  # reads from the wasm's exports stay).
  clinko_esbuild("${CLINKO_MODULE}/clinko.js" "${CLINKO_MODULE}/min/loader.js")
  # (\\; keeps the semicolon from splitting the argument as a CMake list.)
  clinko_esbuild("${web}/js/main.js" "${CLINKO_MODULE}/min/bridge.js" --bundle --format=iife
                 "--banner:js=(function(){'use strict'\\;" "--footer:js=})()\\;")
  file(READ "${CLINKO_MODULE}/min/loader.js" loader)
  file(READ "${CLINKO_MODULE}/min/bridge.js" bridge)
  file(WRITE "${CLINKO_MODULE}/min/clinko.js" "${loader}${bridge}")
  clinko_put_hashed("${CLINKO_MODULE}/min/clinko.js" CLINKO_JS)
  # The style goes into the page (below). A copy stays beside it under its
  # plain name, for the tools that read it (bench/web_perf.mjs): a hashed
  # name that the page does not load would fail the service worker's install.
  execute_process(COMMAND "${CLINKO_ESBUILD}" "${web}/style.css" --minify --legal-comments=none --log-level=warning
                          "--outfile=${CLINKO_MODULE}/style.css"
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "web.cmake: esbuild could not build ${web}/style.css")
  endif()
  clinko_put("${CLINKO_MODULE}/style.css" "style.css")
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
      message(FATAL_ERROR "web.cmake: esbuild could not minify an inline script of web/index.html")
    endif()
    string(APPEND lean "${before}<script>${small}</script>")
    string(LENGTH "${before}<script>${code}</script>" n)
    string(SUBSTRING "${rest}" ${n} -1 rest)
  endwhile()
  if(NOT found EQUAL inline_scripts)
    message(FATAL_ERROR "web.cmake: an inline script of web/index.html holds a \"<\" (in its code or a "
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
      message(FATAL_ERROR "web.cmake: making the first screen needs node (CLINKO_NODE)")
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
          message(FATAL_ERROR "web.cmake: the first screen (${lang} ${answered}) could not be made: ${why}")
        endif()
        string(APPEND CLINKO_SNAPSHOT "${shot}")
      endforeach()
    endforeach()
  else()
    message(WARNING "web.cmake: CLINKO_SNAPSHOT_TOOL is not set (make web sets it): the page will show "
                    "\"Loading…\" until the wasm runs instead of its first screen")
  endif()
  # The page's policy is written in last: it names the hash of each inline
  # script and of the inline style, which the build computes from the page.
  set(CLINKO_CSP "@CLINKO_CSP@")
  string(CONFIGURE "${page}" page @ONLY)
  if(page MATCHES "@(CLINKO_[A-Z_]+|[A-Z_]+_(JS|CSS))@" AND NOT CMAKE_MATCH_0 STREQUAL "@CLINKO_CSP@")
    message(FATAL_ERROR "web.cmake: web/index.html names ${CMAKE_MATCH_0}, which the build does not know")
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
    message(FATAL_ERROR "web.cmake: web/index.html has no inline script")
  endif()
  if(NOT page MATCHES "<style>([^<]*)</style>")
    message(FATAL_ERROR "web.cmake: web/index.html has no inline style")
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
      message(WARNING "web.cmake: ${conf} sends another policy than the page's; it should send\n  ${CLINKO_CSP}")
    endif()
  endforeach()
  clinko_write("index.html" "${page}")
  clinko_put("${web}/manifest.webmanifest" "manifest.webmanifest")
  # The privacy notice's own page, in both languages, kept for offline use.
  clinko_put("${web}/privacy.html" "privacy.html")
  clinko_put("${web}/privacy-fr.html" "privacy-fr.html")
  clinko_put("${web}/privacy.css" "privacy.css")
  file(GLOB icons LIST_DIRECTORIES false "${web}/icons/*.png")
  foreach(f IN LISTS icons)
    get_filename_component(n "${f}" NAME)
    clinko_put("${f}" "icons/${n}")
  endforeach()

  # The service worker keeps all of it: what the first screens need at its
  # install, with the player's language's texts, the decks once played or
  # on a later visit, and the rest when first used.
  # Its version is a hash of every file's name and content.
  # The other pictures are in the page.
  set(precache index.html manifest.webmanifest ${hashed} data/pictures/logo.svg)
  list(REMOVE_ITEM precache "${CLINKO_START_EN}" "${CLINKO_START_FR}")
  list(SORT precache)
  list(JOIN precache " " CLINKO_PRECACHE)
  foreach(c ENG FR)
    if(NOT decks_${c})
      message(FATAL_ERROR "web.cmake: data/Json_${c}.json is missing")
    endif()
  endforeach()
  list(JOIN decks_ENG " " CLINKO_CONTENT_EN)
  list(JOIN decks_FR " " CLINKO_CONTENT_FR)
  list(SORT made)
  set(sums "")
  foreach(rel IN LISTS made)
    if(NOT rel MATCHES "^[A-Za-z0-9_./-]+$")
      message(FATAL_ERROR "web.cmake: '${rel}' is not a plain file name")
    endif()
    file(SHA256 "${CLINKO_DIST}/${rel}" sum)
    string(APPEND sums "${rel} ${sum}\n")
  endforeach()
  string(SHA256 version "${sums}")
  string(SUBSTRING "${version}" 0 16 CLINKO_VERSION)
  list(JOIN made " " CLINKO_FILES)
  file(READ "${web}/sw.js" worker)
  # Its comments are for the reader of web/sw.js, not for a first visit,
  # which downloads the worker.
  string(REGEX REPLACE "(^|\n)[ ]*//[^\n]*" "" worker "${worker}")
  string(REGEX REPLACE "[ ]+// [^\n]*" "" worker "${worker}")
  string(CONFIGURE "${worker}" worker @ONLY)
  clinko_write("sw.js" "${worker}")

  # Precompressed twins of what compresses. A twin is remade when the
  # content of its file differs from what it was made from, or the tools
  # that made it from those of this build, as recorded in CLINKO_MODULE/twins.
  set(twins "")
  set(stale "")
  set(stamps "")
  foreach(rel IN LISTS made)
    if(rel MATCHES "\\.(html|js|css|json|txt|svg|wasm|webmanifest)$")
      set(f "${CLINKO_DIST}/${rel}")
      list(APPEND twins "${rel}.gz" "${rel}.br")
      file(SHA256 "${f}" sum)
      string(PREPEND sum "zopfli brotli ")
      string(MAKE_C_IDENTIFIER "${rel}" id)
      set(stamp "${CLINKO_MODULE}/twins/${id}")
      set(was "")
      if(EXISTS "${stamp}")
        file(READ "${stamp}" was)
      endif()
      if(NOT was STREQUAL sum OR NOT EXISTS "${f}.gz" OR NOT EXISTS "${f}.br")
        list(APPEND stale "${f}")
        list(APPEND stamps "${stamp}" "${sum}")
      endif()
    endif()
  endforeach()
  if(stale)
    # Zopfli writes the same gzip format as gzip -9, some 5% smaller, for a
    # second or two of build time; every browser and server reads it.
    find_program(ZOPFLI zopfli REQUIRED)
    find_program(BROTLI brotli REQUIRED)
    execute_process(COMMAND "${ZOPFLI}" ${stale} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "web.cmake: zopfli failed")
    endif()
    execute_process(COMMAND "${BROTLI}" -q 11 -f ${stale} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "web.cmake: brotli failed")
    endif()
    while(stamps)
      list(POP_FRONT stamps stamp sum)
      file(WRITE "${stamp}" "${sum}")
    endwhile()
  endif()
  # The list that `clinko serve` reads: the files it may serve, those it may
  # let browsers keep for good, and the page's policy.
  set(site_list "csp ${CLINKO_CSP}\n")
  foreach(rel IN LISTS made)
    if(rel IN_LIST hashed)
      string(APPEND site_list "immutable ${rel}\n")
    else()
      string(APPEND site_list "file ${rel}\n")
    endif()
  endforeach()
  clinko_write(".clinko-files" "${site_list}")
  list(APPEND made ${twins})

  # Whatever an earlier build made and this one did not.
  file(GLOB_RECURSE present LIST_DIRECTORIES false RELATIVE "${CLINKO_DIST}" "${CLINKO_DIST}/*")
  foreach(rel IN LISTS present)
    if(NOT rel IN_LIST made)
      file(REMOVE "${CLINKO_DIST}/${rel}")
    endif()
  endforeach()
  return()
endif()

set(CLINKO_DIST_DIR ${CMAKE_BINARY_DIR}/dist)

# Debian's Emscripten ships its system libraries prebuilt, in a frozen cache
# that it never writes to. When EM_CACHE points to a folder of our own, that
# folder must show the same libraries: link them in once.
set(CLINKO_SYSTEM_EMCACHE /usr/share/emscripten/cache)
if(DEFINED ENV{EM_CACHE} AND EXISTS ${CLINKO_SYSTEM_EMCACHE}/sysroot_install.stamp)
  set(em_cache "$ENV{EM_CACHE}")
  if(NOT EXISTS "${em_cache}/sysroot_install.stamp")
    file(MAKE_DIRECTORY "${em_cache}")
    file(GLOB system_entries RELATIVE ${CLINKO_SYSTEM_EMCACHE} ${CLINKO_SYSTEM_EMCACHE}/*)
    foreach(e IN LISTS system_entries)
      if(NOT e STREQUAL "cache.lock" AND NOT EXISTS "${em_cache}/${e}")
        file(CREATE_LINK ${CLINKO_SYSTEM_EMCACHE}/${e} "${em_cache}/${e}" SYMBOLIC)
      endif()
    endforeach()
  endif()
endif()

# Size first: no exceptions (the JSON reader reports errors rather than
# throwing, and every caller checks a value's type before it reads it), no
# RTTI (the registry's own type keys find components), link-time
# optimisation, the smallest allocator, no file system and no iostream.
# The wasm features every browser has had since 2021 (Chrome 75, Safari 15):
# memory.copy and memory.fill instead of byte loops, float to int without
# the clamping sequences, sign extension in one instruction.
set(CLINKO_WEB_FEATURES -mbulk-memory -mnontrapping-fptoint -msign-ext -mmutable-globals)
# Beside -Oz: Emscripten's -Oz also compiles with -fno-inline-functions,
# which keeps every small helper and single-use function a call away;
# letting the optimiser inline as -Oz sees fit (-sINLINING_LIMIT=0) takes
# 5 KB off the brotli wasm. libc++'s string members are compiled here, at
# -Oz, rather than taken from the prebuilt library, which is built for
# speed. RapidJSON's powers of ten come from platform/web/rapidjson_pow10.h.
# std::function in libc++'s leaner form (a small table of functions for each
# callable rather than a class with a vtable of eight members): every file
# of the wasm is compiled with it and no prebuilt library passes one, so
# the two forms never meet.
set(CLINKO_WEB_COMPILE_OPTIONS -Oz -sINLINING_LIMIT=0 -flto -fno-exceptions -fno-rtti ${CLINKO_WEB_FEATURES}
    -D_LIBCPP_DISABLE_EXTERN_TEMPLATE -D_LIBCPP_ABI_OPTIMIZED_FUNCTION
    "SHELL:-include ${CMAKE_SOURCE_DIR}/platform/web/rapidjson_pow10.h")
foreach(t clinko_engine clinko_game)
  target_compile_options(${t} PRIVATE ${CLINKO_WEB_COMPILE_OPTIONS})
endforeach()
target_compile_definitions(clinko_engine PUBLIC JSON_NOEXCEPTION)

add_executable(clinko platform/web/web_backend.cpp web/main.cpp)
target_link_libraries(clinko PRIVATE clinko_game)
target_compile_options(clinko PRIVATE ${CLINKO_WEB_COMPILE_OPTIONS})
# The linker's clinko.js and clinko.wasm go to build/web/module; the dist
# folder gets them under hashed names.
set(CLINKO_MODULE_DIR ${CMAKE_BINARY_DIR}/module)
set_target_properties(clinko PROPERTIES
  SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY ${CLINKO_MODULE_DIR})

# The entry points the page calls, from the table it shares with the C++
# side (web/js/names.js).
set(CLINKO_NAMES_JS ${CMAKE_SOURCE_DIR}/web/js/names.js)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CLINKO_NAMES_JS})
file(READ ${CLINKO_NAMES_JS} names_js)
string(REGEX MATCHALL "'clk_[a-z_]+'" clk_exports "${names_js}")
if(NOT clk_exports)
  message(FATAL_ERROR "web/js/names.js lists no clk_ entry points")
endif()
set(CLINKO_WEB_EXPORTS _main,_malloc,_free)
foreach(e IN LISTS clk_exports)
  string(REPLACE "'" "" e "${e}")
  string(APPEND CLINKO_WEB_EXPORTS ",_${e}")
endforeach()
target_link_options(clinko PRIVATE
  -Oz -flto -fno-exceptions -fno-rtti ${CLINKO_WEB_FEATURES}
  -sMALLOC=emmalloc
  -sFILESYSTEM=0
  -sALLOW_MEMORY_GROWTH=1
  # This Emscripten reserves 5 MiB of stack by default, more than the whole
  # initial memory; the engine's deepest recursion (scene JSON, hit test)
  # needs a small fraction of 512 KiB.
  -sTOTAL_STACK=524288
  -sINITIAL_MEMORY=4194304
  -sENVIRONMENT=web
  -sMODULARIZE=1
  -sEXPORT_NAME=createClinko
  -sEXPORTED_FUNCTIONS=${CLINKO_WEB_EXPORTS}
  -sEXPORTED_RUNTIME_METHODS=[]
  # Strings from the wasm through the browser's TextDecoder alone, without
  # the glue's fallback decoder.
  -sTEXTDECODER=2
  -sINCOMING_MODULE_JS_API=[instantiateWasm,onAbort,print,printErr])
# Function names in the wasm, for the browser's profiler (bench/web_perf.mjs --dist).
option(CLINKO_WEB_PROFILING "keep function names in the wasm" OFF)
if(CLINKO_WEB_PROFILING)
  target_link_options(clinko PRIVATE --profiling-funcs)
endif()
# Two more binaryen runs over the linked wasm. First -Oz to a fixed point:
# Emscripten's own runs before it drops what the page never calls, and a
# second finds a few hundred bytes more. Then the control flow rebuilt
# (flattened, and laid out again by binaryen's relooper, which finds fewer
# and shorter branches) and -Oz again to a fixed point: 0.3 KB less brotli.
# Binaryen comes with Emscripten.
find_program(CLINKO_WASM_OPT wasm-opt DOC "binaryen's optimiser" REQUIRED)
set(wasm_opt_common --enable-bulk-memory --enable-nontrapping-float-to-int --enable-sign-ext --enable-mutable-globals)
if(CLINKO_WEB_PROFILING)
  list(APPEND wasm_opt_common --debuginfo)  # keeps the names
endif()
set(linked_wasm ${CLINKO_MODULE_DIR}/clinko.wasm)
add_custom_command(TARGET clinko POST_BUILD
  COMMAND ${CLINKO_WASM_OPT} -Oz --converge ${wasm_opt_common} ${linked_wasm} -o ${linked_wasm}
  COMMAND ${CLINKO_WASM_OPT} --flatten --rereloop -Oz -Oz --converge ${wasm_opt_common} ${linked_wasm} -o ${linked_wasm}
  VERBATIM)

# The dist folder, brought up to date on every build, once the module is linked.
find_program(CLINKO_ESBUILD esbuild DOC "bundles and minifies the page's script and style" REQUIRED)
# The first screen painted from index.html is made by the native clinko
# program (the Makefile's web target builds it and names it here) and node.
set(CLINKO_SNAPSHOT_TOOL "" CACHE FILEPATH "the native clinko program that makes the page's first screen")
find_program(CLINKO_NODE NAMES node nodejs DOC "runs tools/snapshot.mjs")
add_custom_target(clinko_web_files ALL
  COMMAND ${CMAKE_COMMAND} -DCLINKO_SRC=${CMAKE_SOURCE_DIR} -DCLINKO_DIST=${CLINKO_DIST_DIR}
          -DCLINKO_MODULE=${CLINKO_MODULE_DIR} -DCLINKO_ESBUILD=${CLINKO_ESBUILD}
          -DCLINKO_SNAPSHOT_TOOL=${CLINKO_SNAPSHOT_TOOL} -DCLINKO_NODE=${CLINKO_NODE} -P ${CMAKE_SOURCE_DIR}/cmake/web.cmake
  COMMENT "Filling ${CLINKO_DIST_DIR}"
  VERBATIM)
add_dependencies(clinko_web_files clinko)
