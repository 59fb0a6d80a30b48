# The code: the wasm, the page's one script and its style.

# The code, the page and what installs it.
clinko_put_hashed("${CLINKO_MODULE}/clinko.wasm" CLINKO_WASM)
# The page's one script: the module's loader, then the modules under
# web/js bundled from main.js, each minified, in one file that a slow
# network downloads beside the wasm before the first frame (two files
# were a request more). The modules are strict code, and so stays their
# bundle, in a function of its own: a 'use strict' at the file's top
# would make the loader strict too. The style is minified the same way.
if(NOT CLINKO_ESBUILD)
  message(FATAL_ERROR "site.cmake needs CLINKO_ESBUILD")
endif()
function(clinko_esbuild src out)
  execute_process(COMMAND "${CLINKO_ESBUILD}" "${src}" ${ARGN} --minify --legal-comments=none --log-level=warning
                          "--outfile=${out}"
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "site.cmake: esbuild could not build ${src}")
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
  message(FATAL_ERROR "site.cmake: esbuild could not build ${web}/style.css")
endif()
clinko_put("${CLINKO_MODULE}/style.css" "style.css")
