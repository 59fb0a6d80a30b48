# The site script's helpers: files put into the dist folder (and listed in
# `made`), under a hash of their content (listed in `hashed` too), and a
# SHA-256 in base64 as the page's policy names it.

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
    message(FATAL_ERROR "site.cmake: ${src} is missing")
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
