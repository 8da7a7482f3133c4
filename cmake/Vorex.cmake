# Project helpers: every library and test target is declared through these functions,
# so warnings, sanitizers, test registration and the format targets stay in one place.

# clang 14 cannot emit the function-type check's data for coroutine functions ("Cannot represent a difference
# across sections"), so that one check of the undefined-behaviour set stays off under clang.
set(VOREX_CLANG_UBSAN_FIX "")
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(VOREX_CLANG_UBSAN_FIX -fno-sanitize=function)
endif()

if(SANITIZE)
  add_compile_options(-fsanitize=${SANITIZE} -fno-omit-frame-pointer)
  if(SANITIZE MATCHES "undefined")
    add_compile_options(${VOREX_CLANG_UBSAN_FIX})
  endif()
  add_link_options(-fsanitize=${SANITIZE})
  # The thread sanitizer does not model a stand-alone fence, and g++ warns at each one. The project's fences
  # sit beside acquire and release operations on the same atomics, which carry the ordering the sanitizer checks.
  if(SANITIZE MATCHES "thread" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-tsan)
  endif()
  # The sanitizers' instrumentation makes g++ 12 see "maybe uninitialized" state inside the standard library's
  # regex and function objects; the plain build keeps the warning, and the sanitizers check the real reads.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
endif()

# The fuzz build: every library carries libFuzzer's coverage hooks and both sanitizers, and undefined behaviour
# stops the process, so that libFuzzer keeps the input. Only the fuzz targets link libFuzzer itself. Line tables
# are all the debug info a report needs (each frame's function, file and line), at a fraction of the size.
if(VOREX_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VOREX_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
    ${VOREX_CLANG_UBSAN_FIX} -fno-omit-frame-pointer -gline-tables-only)
  add_link_options(-fsanitize=address,undefined)
endif()

function(vorex_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(VOREX_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# vorex_subsystem(NAME lib DIR folder [DEPS ...] [PUBLIC_DEPS ...])
# A static library of every .cpp under DIR, tests/ folders excluded.
function(vorex_subsystem)
  cmake_parse_arguments(V "" "NAME;DIR" "DEPS;PUBLIC_DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${V_DIR}/*.cpp ${V_DIR}/*.c)
  list(FILTER sources EXCLUDE REGEX "/tests/")
  foreach(ex IN LISTS V_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ex}")
  endforeach()
  if(NOT sources)
    # A folder whose code has not arrived yet still gives a library, so its dependants link.
    set(empty ${PROJECT_BINARY_DIR}/empty/${V_NAME}.cpp)
    file(WRITE ${empty} "")
    set(sources ${empty})
  endif()
  add_library(${V_NAME} STATIC ${sources})
  target_include_directories(${V_NAME} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${V_NAME} PUBLIC ${V_PUBLIC_DEPS} Threads::Threads PRIVATE ${V_DEPS})
  vorex_warnings(${V_NAME})
endfunction()

# vorex_subsystem_tests(NAME exe LABEL label DIRS folders... [DEPS ...] [EXCLUDE regexes...])
# One GoogleTest program from every .cpp under the tests/ folders below DIRS (a library of its own inside a
# folder is left out with EXCLUDE, as vorex_subsystem does).
function(vorex_subsystem_tests)
  cmake_parse_arguments(V "" "NAME;LABEL" "DIRS;DEPS;EXCLUDE" ${ARGN})
  set(sources)
  foreach(dir IN LISTS V_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(FILTER found INCLUDE REGEX "/tests/")
    list(APPEND sources ${found})
  endforeach()
  foreach(ex IN LISTS V_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ex}")
  endforeach()
  if(NOT sources)
    add_custom_target(${V_NAME})
    return()
  endif()
  add_executable(${V_NAME} ${sources})
  target_link_libraries(${V_NAME} PRIVATE ${V_DEPS} GTest::gtest GTest::gtest_main Threads::Threads)
  target_include_directories(${V_NAME} PRIVATE ${PROJECT_SOURCE_DIR})
  vorex_warnings(${V_NAME})
  # Every parameter table names its rows, so a CTest name is the test's own full name; the printed value
  # would only repeat the row name behind a "#".
  gtest_discover_tests(${V_NAME} NO_PRETTY_VALUES PROPERTIES LABELS ${V_LABEL} DISCOVERY_TIMEOUT 60)
endfunction()

# vorex_native_library(NAME lib DIR folder [DEPS ...])
# A shared object loaded by name at run time (lib<NAME>.so in the build's lib folder), built from the object
# library <NAME>_objects. The library's own tests link <NAME>_objects (its DEPS come along) to reach the inner
# parts that the shared object hides; everything else loads the shared object by name.
function(vorex_native_library)
  cmake_parse_arguments(V "" "NAME;DIR" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${V_DIR}/*.cpp ${V_DIR}/*.c)
  list(FILTER sources EXCLUDE REGEX "/tests/")
  if(NOT sources)
    set(empty ${PROJECT_BINARY_DIR}/empty/${V_NAME}.c)
    file(WRITE ${empty} "")
    set(sources ${empty})
  endif()
  add_library(${V_NAME}_objects OBJECT ${sources})
  target_include_directories(${V_NAME}_objects PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${V_NAME}_objects PUBLIC ${V_DEPS} Threads::Threads)
  set_target_properties(${V_NAME}_objects PROPERTIES POSITION_INDEPENDENT_CODE ON
    C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden)
  vorex_warnings(${V_NAME}_objects)
  # The library's few thread-locals go in the static TLS block that the loader keeps spare for loaded objects:
  # no per-thread block allocated on first use, and nothing for a leak checker to find through the dynamic TLS
  # vector (whose scan crashes on this glibc).
  target_compile_options(${V_NAME}_objects PRIVATE -ftls-model=initial-exec)
  add_library(${V_NAME} SHARED $<TARGET_OBJECTS:${V_NAME}_objects>)
  target_link_libraries(${V_NAME} PRIVATE ${V_DEPS} Threads::Threads)
endfunction()

# vorex_flatbuffers(TARGET lib SCHEMAS files... OUT_DIR dir)
# Compiles FlatBuffers schemas with flatc at build time into ${PROJECT_BINARY_DIR}/generated/<OUT_DIR>/,
# one <schema>_generated.h each, included as "<OUT_DIR>/<schema>_generated.h". TARGET, and so every
# target that links it, compiles only after the headers exist.
function(vorex_flatbuffers)
  cmake_parse_arguments(V "" "TARGET;OUT_DIR" "SCHEMAS" ${ARGN})
  find_program(VOREX_FLATC flatc REQUIRED)
  set(out_dir ${PROJECT_BINARY_DIR}/generated/${V_OUT_DIR})
  set(outputs)
  foreach(schema IN LISTS V_SCHEMAS)
    get_filename_component(abs ${schema} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    get_filename_component(name ${schema} NAME_WE)
    set(out ${out_dir}/${name}_generated.h)
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
      # The stored field names are camelCase and are the format: flatc's "should be lowercase snake_case"
      # warnings would only repeat that for every schema on every build.
      COMMAND ${VOREX_FLATC} --cpp --no-warnings -o ${out_dir} ${abs}
      DEPENDS ${abs}
      COMMENT "flatc ${V_OUT_DIR}/${name}.fbs"
      VERBATIM)
    list(APPEND outputs ${out})
  endforeach()
  string(MAKE_C_IDENTIFIER "${V_TARGET}_${V_OUT_DIR}_fbs" gen)
  add_custom_target(${gen} DEPENDS ${outputs})
  add_dependencies(${V_TARGET} ${gen})
endfunction()

# vorex_formats(NAME <lib>_formats [SCHEMAS files... OUT_DIR dir] [HEADERS files...] [SOURCES files...])
# The format target of a runtime folder: what the runtime and the build-side tools both need to read and
# write its stored formats, and nothing of the runtime. SCHEMAS are compiled as vorex_flatbuffers does into
# "<OUT_DIR>/<schema>_generated.h"; HEADERS are format constants and SOURCES pure format functions beside
# them (paths relative to the calling folder). Without SOURCES the target is an INTERFACE library. Calling it
# again with the same NAME adds to the target (schemas of another OUT_DIR, more headers).
# Every file it owns (schemas, generated headers as included, headers, sources) is recorded, as a path from
# the repository root, in the global property VOREX_FORMAT_FILES; vorex_write_format_files writes the list
# for the layering check.
function(vorex_formats)
  cmake_parse_arguments(V "" "NAME;OUT_DIR" "SCHEMAS;HEADERS;SOURCES" ${ARGN})
  if(NOT TARGET ${V_NAME})
    if(V_SOURCES)
      add_library(${V_NAME} STATIC)
      target_include_directories(${V_NAME} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
      vorex_warnings(${V_NAME})
    else()
      add_library(${V_NAME} INTERFACE)
      target_include_directories(${V_NAME} INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    endif()
  endif()
  if(V_SOURCES)
    target_sources(${V_NAME} PRIVATE ${V_SOURCES})
  endif()
  set(owned)
  foreach(file IN LISTS V_SCHEMAS V_HEADERS V_SOURCES)
    get_filename_component(abs ${file} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${abs})
    list(APPEND owned ${rel})
  endforeach()
  if(V_SCHEMAS)
    # Dependencies of an INTERFACE library hold for every target that links it: they compile after flatc.
    vorex_flatbuffers(TARGET ${V_NAME} SCHEMAS ${V_SCHEMAS} OUT_DIR ${V_OUT_DIR})
    foreach(schema IN LISTS V_SCHEMAS)
      get_filename_component(name ${schema} NAME_WE)
      list(APPEND owned ${V_OUT_DIR}/${name}_generated.h)
    endforeach()
  endif()
  set_property(GLOBAL APPEND PROPERTY VOREX_FORMAT_FILES ${owned})
endfunction()

# vorex_write_format_files(FILE path)
# Writes every file that vorex_formats recorded, one path per line, sorted; the file is rewritten only when
# the list changes.
function(vorex_write_format_files)
  cmake_parse_arguments(V "" "FILE" "" ${ARGN})
  get_property(files GLOBAL PROPERTY VOREX_FORMAT_FILES)
  list(REMOVE_DUPLICATES files)
  list(SORT files)
  list(JOIN files "\n" VOREX_FORMAT_LINES)
  file(CONFIGURE OUTPUT ${V_FILE} CONTENT "${VOREX_FORMAT_LINES}\n" @ONLY)
endfunction()
