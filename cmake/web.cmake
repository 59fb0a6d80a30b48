# The web build's targets: the engine and the game compiled to WebAssembly
# (clinko.js and clinko.wasm in build/web/module), then build/web/dist filled
# from them by cmake/site.cmake, run as a script after each link.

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

# The wasm and the start files inside index.html (cmake/site/inline.cmake).
option(CLINKO_WEB_INLINE "carry the wasm and the start files inside index.html" OFF)
# The dist folder, brought up to date on every build, once the module is linked.
find_program(CLINKO_ESBUILD esbuild DOC "bundles and minifies the page's script and style" REQUIRED)
# The first screen painted from index.html is made by the native clinko
# program (the Makefile's web target builds it and names it here) and node.
set(CLINKO_SNAPSHOT_TOOL "" CACHE FILEPATH "the native clinko program that makes the page's first screen")
find_program(CLINKO_NODE NAMES node nodejs DOC "runs tools/snapshot.mjs")
add_custom_target(clinko_web_files ALL
  COMMAND ${CMAKE_COMMAND} -DCLINKO_SRC=${CMAKE_SOURCE_DIR} -DCLINKO_DIST=${CLINKO_DIST_DIR}
          -DCLINKO_MODULE=${CLINKO_MODULE_DIR} -DCLINKO_ESBUILD=${CLINKO_ESBUILD}
          -DCLINKO_SNAPSHOT_TOOL=${CLINKO_SNAPSHOT_TOOL} -DCLINKO_NODE=${CLINKO_NODE} -DCLINKO_WEB_INLINE=${CLINKO_WEB_INLINE}
          -P ${CMAKE_SOURCE_DIR}/cmake/site.cmake
  COMMENT "Filling ${CLINKO_DIST_DIR}"
  VERBATIM)
add_dependencies(clinko_web_files clinko)
