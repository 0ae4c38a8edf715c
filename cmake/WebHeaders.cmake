# The header-only libraries the model uses (Random123, CLI11) live in the
# build machine's /usr/include, among headers of its own C library that a
# WebAssembly build must never see. Each is linked into a folder of its own,
# and only that folder is searched.
set(BANYAN_WEB_HEADERS ${CMAKE_BINARY_DIR}/web-headers)
file(MAKE_DIRECTORY ${BANYAN_WEB_HEADERS})
foreach(library Random123 CLI)
  if(NOT EXISTS /usr/include/${library})
    message(FATAL_ERROR "/usr/include/${library} is missing: install librandom123-dev and libcli11-dev")
  endif()
  file(CREATE_LINK /usr/include/${library} ${BANYAN_WEB_HEADERS}/${library} SYMBOLIC)
endforeach()
set(RANDOM123_INCLUDE_DIR ${BANYAN_WEB_HEADERS} CACHE PATH "" FORCE)
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${BANYAN_WEB_HEADERS})
set(CLI11_FOUND TRUE)
set(CLI11_DIR ${BANYAN_WEB_HEADERS})
