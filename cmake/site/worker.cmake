# The manifest, the privacy pages and the icons, and sw.js, which keeps
# the whole build.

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
if(CLINKO_WEB_INLINE)
  # In the page, as are both languages' texts.
  list(REMOVE_ITEM precache "${CLINKO_WASM}" "${CLINKO_START}")
  set(CLINKO_START_EN "")
  set(CLINKO_START_FR "")
endif()
list(SORT precache)
list(JOIN precache " " CLINKO_PRECACHE)
foreach(c ENG FR)
  if(NOT decks_${c})
    message(FATAL_ERROR "site.cmake: data/Json_${c}.json is missing")
  endif()
endforeach()
list(JOIN decks_ENG " " CLINKO_CONTENT_EN)
list(JOIN decks_FR " " CLINKO_CONTENT_FR)
list(SORT made)
set(sums "")
foreach(rel IN LISTS made)
  if(NOT rel MATCHES "^[A-Za-z0-9_./-]+$")
    message(FATAL_ERROR "site.cmake: '${rel}' is not a plain file name")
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
