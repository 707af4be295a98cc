# Helpers shared by every module's CMakeLists.txt.

# Every test has a time limit, so a hang fails the test that hung instead of
# the whole run. A test that needs longer sets its own TIMEOUT after it is
# added, with the reason beside it.
set(VELOR_TEST_TIMEOUT 300)

# Tests added by hand get the default limit too: add_test is wrapped once,
# here, so no module can forget it.
function(add_test)
  _add_test(${ARGV})
  cmake_parse_arguments(V "" "NAME" "" ${ARGV})
  if(V_NAME)
    set_tests_properties(${V_NAME} PROPERTIES TIMEOUT ${VELOR_TEST_TIMEOUT})
  endif()
endfunction()

# Adds every direct sub-folder of the current folder that has a CMakeLists.txt,
# in name order, so that modules and tools can be dropped in without editing
# their parent.
function(velor_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# velor_gtest(<target> LABEL <module> [AREA <area>] SOURCES <files...>
#             [LIBS <libs...>] [FIXTURES <fixture>] [TSAN])
# A GoogleTest program whose tests carry the module's CTest label, and with
# AREA an area label beside it (and, with FIXTURES, need that CTest fixture
# set up first). TSAN adds the label "tsan": the ThreadSanitizer build
# (VELOR_TSAN) builds only these programs (target tsan_tests).
function(velor_gtest target)
  cmake_parse_arguments(T "TSAN" "LABEL;AREA" "SOURCES;LIBS;FIXTURES" ${ARGN})
  if(NOT T_LABEL)
    message(FATAL_ERROR "velor_gtest(${target}): LABEL is required")
  endif()
  if(NOT VELOR_TESTS)
    return()
  endif()
  if(T_TSAN)
    set_property(GLOBAL APPEND PROPERTY VELOR_TSAN_TARGETS ${target})
  endif()
  add_executable(${target} ${T_SOURCES})
  target_link_libraries(${target} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  set(fixtures)
  if(T_FIXTURES)
    set(fixtures FIXTURES_REQUIRED "${T_FIXTURES}")
  endif()
  gtest_discover_tests(${target}
    PROPERTIES LABELS ${T_LABEL} ${fixtures} TIMEOUT ${VELOR_TEST_TIMEOUT}
               ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/xdg-runtime"
    TEST_LIST ${target}_TESTS
    DISCOVERY_TIMEOUT 120)
  # The discovery passes property values on a command line, where a list
  # of labels falls apart; the further labels are set by a file that CTest reads
  # after the discovered tests.
  if(T_AREA OR T_TSAN)
    set(labels ${T_LABEL} ${T_AREA})
    if(T_TSAN)
      list(APPEND labels tsan)
    endif()
    set(area_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_area.cmake)
    file(WRITE ${area_file}
         "if(${target}_TESTS)\n"
         "  set_tests_properties(\${${target}_TESTS} PROPERTIES LABELS \"${labels}\")\n"
         "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${area_file})
  endif()
endfunction()

# velor_gtest_properties(<target> <property> <value> [<property> <value>...])
# Sets test properties on every test of a velor_gtest program. Its tests are
# known only once CTest has discovered them, so a file that CTest reads after
# the discovered tests sets them.
function(velor_gtest_properties target)
  if(NOT VELOR_TESTS)
    return()
  endif()
  string(REPLACE ";" " " properties "${ARGN}")
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}_properties.cmake)
  file(WRITE ${file}
       "if(${target}_TESTS)\n"
       "  set_tests_properties(\${${target}_TESTS} PROPERTIES ${properties})\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()

# velor_fuzzer(<name> SOURCES <files...> [LIBS <libs...>] [RUNS <n>] [TIMEOUT <s>])
# A libFuzzer target and a CTest entry (label "fuzz") that runs it for a fixed
# number of runs on its committed seed corpus, fuzz/<name>/corpus; TIMEOUT
# fails any single input that runs longer than that many seconds.
function(velor_fuzzer name)
  cmake_parse_arguments(F "" "RUNS;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT F_RUNS)
    set(F_RUNS 20000)
  endif()
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz/include)
  set(timeout)
  if(F_TIMEOUT)
    set(timeout -timeout=${F_TIMEOUT})
  endif()
  set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/corpus)
  set(work ${CMAKE_CURRENT_BINARY_DIR}/corpus-work)
  add_test(NAME fuzz.${name}
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=1
            $<TARGET_FILE:${name}> -runs=${F_RUNS} -max_total_time=120 -seed=1 ${timeout}
            ${work} ${corpus})
  set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz)
  file(MAKE_DIRECTORY ${work})
endfunction()

# velor_bench(<target> SOURCES <files...> [LIBS <libs...>])
# A Google Benchmark program; scripts/bench runs every one of them.
function(velor_bench target)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${target} ${B_SOURCES})
  target_link_libraries(${target} PRIVATE ${B_LIBS} benchmark::benchmark)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/bench/include)
  set_property(GLOBAL APPEND PROPERTY VELOR_BENCHMARKS ${target})
endfunction()

# velor_shared_exports(<target>)
# Settings every deliverable shared library takes: no undefined symbols left
# at link time (sanitizer builds resolve their runtime from the program, so
# the check is off there).
function(velor_shared_exports target)
  if(NOT (VELOR_SANITIZE OR VELOR_FUZZ))
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()
