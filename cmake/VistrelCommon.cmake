# Flags shared by every library, program and test of Vistrel.
add_library(vistrel_common INTERFACE)
target_compile_features(vistrel_common INTERFACE cxx_std_20)
target_compile_options(vistrel_common INTERFACE
  -Wall -Wextra -pedantic -Wshadow -Wold-style-cast -Wcast-qual -Woverloaded-virtual -Wnon-virtual-dtor)
# The test command's builds turn every warning into an error, so none can creep in.
if(VISTREL_WERROR)
  target_compile_options(vistrel_common INTERFACE -Werror)
endif()
target_compile_definitions(vistrel_common INTERFACE
  VISTREL_VERSION="${PROJECT_VERSION}"
  VISTREL_MAKER_HOST="${VISTREL_MAKER_HOST}")

if(VISTREL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR NOT VISTREL_SANITIZE STREQUAL "")
    message(FATAL_ERROR "VISTREL_FUZZ needs clang and brings its own sanitizers (leave VISTREL_SANITIZE empty)")
  endif()
  # Coverage for the fuzzer in every library; the fuzzer's own main is linked into the targets only.
  target_compile_options(vistrel_common INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(vistrel_common INTERFACE -fsanitize=address,undefined)
elseif(VISTREL_SANITIZE STREQUAL "address")
  target_compile_options(vistrel_common INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(vistrel_common INTERFACE -fsanitize=address,undefined)
elseif(VISTREL_SANITIZE STREQUAL "thread")
  target_compile_options(vistrel_common INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(vistrel_common INTERFACE -fsanitize=thread)
elseif(NOT VISTREL_SANITIZE STREQUAL "")
  message(FATAL_ERROR "VISTREL_SANITIZE must be empty, address or thread")
endif()

# One library per layer, from the sources its CMakeLists.txt lists (a new file is added there).
function(vistrel_layer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  list(TRANSFORM ARG_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  set(cpp_sources ${ARG_SOURCES})
  list(FILTER cpp_sources INCLUDE REGEX "\\.cpp$")
  if(cpp_sources)
    add_library(vistrel_${name} STATIC ${ARG_SOURCES})
    target_include_directories(vistrel_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(vistrel_${name} PUBLIC vistrel_common ${ARG_LINKS})
  else()
    # A layer whose folder holds only headers so far.
    add_library(vistrel_${name} INTERFACE)
    target_include_directories(vistrel_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(vistrel_${name} INTERFACE vistrel_common ${ARG_LINKS})
  endif()
endfunction()
