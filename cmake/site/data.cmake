# The data: the start files, one file per deck, the other data files, and
# the pictures as rules of the page's style.

# The data. What every start needs goes into the start files below, not
# into data/, so that nothing is downloaded twice.
set(start_names scene translation txt_noticeEn txt_noticeFr txt_textEn txt_textFr)
file(GLOB data_files LIST_DIRECTORIES false "${CLINKO_SRC}/data/*.json" "${CLINKO_SRC}/data/*.txt")
file(GLOB pictures LIST_DIRECTORIES false "${CLINKO_SRC}/data/pictures/*.svg")
set(names "")
# The cards: one file per deck (tools/deck_files.mjs), so that a game
# downloads only its deck; data/Json_ENG.json stays their one source.
if(NOT CLINKO_NODE)
  message(FATAL_ERROR "site.cmake: the deck files need node (CLINKO_NODE)")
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
      message(FATAL_ERROR "site.cmake: the decks of ${n} could not be written: ${why}")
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
    message(FATAL_ERROR "site.cmake: ${n} cannot go into the style as it is (its name, a ' or a backslash)")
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
  message(FATAL_ERROR "site.cmake: the start files could not be written: ${why}")
endif()
clinko_put_hashed("${start_dir}/start.json" CLINKO_START)
clinko_put_hashed("${start_dir}/start.en.json" CLINKO_START_EN)
clinko_put_hashed("${start_dir}/start.fr.json" CLINKO_START_FR)
