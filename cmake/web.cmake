# The web build: the engine and the game compiled to WebAssembly, plus the
# page, its bridge and the data, all gathered in build/web/dist.
#
# This file has two roles. Included by CMakeLists.txt (EMSCRIPTEN builds), it
# defines the targets. Run as a script (cmake -DCLINKO_SRC=... -DCLINKO_DIST=...
# -P cmake/web.cmake) it copies the page and the data into the dist folder and
# writes data/files.json, the list of data files the page may fetch.

if(CMAKE_SCRIPT_MODE_FILE)
  if(NOT CLINKO_SRC OR NOT CLINKO_DIST)
    message(FATAL_ERROR "web.cmake needs CLINKO_SRC and CLINKO_DIST")
  endif()
  set(data_out "${CLINKO_DIST}/data")
  # Start from an empty data folder so that files deleted from data/ go too.
  file(REMOVE_RECURSE "${data_out}")
  file(MAKE_DIRECTORY "${data_out}/pictures")
  file(GLOB data_files LIST_DIRECTORIES false "${CLINKO_SRC}/data/*.json" "${CLINKO_SRC}/data/*.txt")
  # The demonstration scene of the browser tests is small; it ships with every build.
  list(APPEND data_files "${CLINKO_SRC}/tests/fixtures/demo_scene.json")
  file(GLOB pictures LIST_DIRECTORIES false "${CLINKO_SRC}/data/pictures/*.svg")
  file(COPY ${data_files} DESTINATION "${data_out}")
  if(pictures)
    file(COPY ${pictures} DESTINATION "${data_out}/pictures")
  endif()
  set(names "")
  foreach(f IN LISTS data_files)
    get_filename_component(n "${f}" NAME)
    list(APPEND names "\"${n}\"")
  endforeach()
  list(SORT names)
  list(JOIN names "," joined)
  file(WRITE "${data_out}/files.json" "[${joined}]\n")
  foreach(f index.html bridge.js style.css)
    file(COPY "${CLINKO_SRC}/web/${f}" DESTINATION "${CLINKO_DIST}")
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

# Size first: no exceptions (nlohmann/json aborts instead of throwing, and
# every caller checks its input before it reads a value), link-time
# optimisation, the smallest allocator, no file system and no iostream.
set(CLINKO_WEB_COMPILE_OPTIONS -Oz -flto -fno-exceptions)
foreach(t clinko_engine clinko_game)
  target_compile_options(${t} PRIVATE ${CLINKO_WEB_COMPILE_OPTIONS})
endforeach()
target_compile_definitions(clinko_engine PUBLIC JSON_NOEXCEPTION)

add_executable(clinko platform/web/web_backend.cpp web/main.cpp)
target_link_libraries(clinko PRIVATE clinko_game)
target_compile_options(clinko PRIVATE ${CLINKO_WEB_COMPILE_OPTIONS})
set_target_properties(clinko PROPERTIES
  SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY ${CLINKO_DIST_DIR})

set(CLINKO_WEB_EXPORTS _main,_malloc,_free,_clk_frame,_clk_pointer,_clk_resize,_clk_visibility,_clk_target_fps)
target_link_options(clinko PRIVATE
  -Oz -flto -fno-exceptions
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
  -sINCOMING_MODULE_JS_API=[instantiateWasm,onAbort,print,printErr])

# The page and the data, copied again on every build.
add_custom_target(clinko_web_files ALL
  COMMAND ${CMAKE_COMMAND} -DCLINKO_SRC=${CMAKE_SOURCE_DIR} -DCLINKO_DIST=${CLINKO_DIST_DIR}
          -P ${CMAKE_SOURCE_DIR}/cmake/web.cmake
  COMMENT "Copying the page and the data into ${CLINKO_DIST_DIR}"
  VERBATIM)
