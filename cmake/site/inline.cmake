# The page with the wasm and the start files inside it, so that the first
# card needs no request but the page's script and the deck: the wasm as
# hex (brotli packs it to within 4 KB of the wasm's own brotli, and it
# needs no decompression in the page), the start files as JSON, each in a
# data block at the end of the body (a <script> of a type the browser does
# not run, which the policy leaves alone), after the first screen, so that
# the first paint does not wait for them. The preloads of those files go;
# the page still names them (data-href), for the service worker's check and
# for a page without the blocks. web/js/start.js and data.js read the
# blocks when they are there.

file(READ "${CLINKO_DIST}/${CLINKO_WASM}" wasm_hex HEX)
set(blocks "<script type=\"application/octet-stream\" id=\"clinko-wasm-hex\">${wasm_hex}</script>\n")
foreach(pair "clinko-start-data;${CLINKO_START}" "clinko-texts-en;${CLINKO_START_EN}" "clinko-texts-fr;${CLINKO_START_FR}")
  list(GET pair 0 id)
  list(GET pair 1 rel)
  file(READ "${CLINKO_DIST}/${rel}" json)
  string(STRIP "${json}" json)
  # ("<\/" is "</" in JSON, and cannot end the block.)
  string(REPLACE "</" "<\\/" json "${json}")
  string(APPEND blocks "<script type=\"application/json\" id=\"${id}\">${json}</script>\n")
endforeach()
string(FIND "${page}" "</body>" at REVERSE)
if(at EQUAL -1)
  message(FATAL_ERROR "site.cmake: web/index.html has no </body>")
endif()
string(SUBSTRING "${page}" 0 ${at} before)
string(SUBSTRING "${page}" ${at} -1 after)
set(page "${before}${blocks}${after}")
foreach(id clinko-wasm clinko-start)
  if(NOT page MATCHES "<link rel=\"preload\" id=\"${id}\" href=\"([^\"]+)\"[^>]*>")
    message(FATAL_ERROR "site.cmake: web/index.html has no preload #${id}")
  endif()
  string(REPLACE "${CMAKE_MATCH_0}" "<meta id=\"${id}\" data-href=\"${CMAKE_MATCH_1}\">" page "${page}")
endforeach()
# The texts' meta under another name: the head's script preloads the texts
# it names, which the page now has.
string(REPLACE "<meta name=\"clinko-texts\"" "<meta name=\"clinko-texts-inline\"" page "${page}")
