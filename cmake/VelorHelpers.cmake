# Helpers shared by every module's CMakeLists.txt.

# Every test has a time limit, so a hang fails the test that hung instead of
# the whole run. A test that needs longer sets its own TIMEOUT after it is
# added, with the reason beside it.
set(VELOR_TEST_TIMEOUT 300)
# The Qt test programs wait up to two minutes for each thing that is to come
# (kWaitMs in platform/ui/qt/tests/wait.h), so that a machine many times
# oversubscribed still passes; their limit stays above the sum of those
# deadlines in their longest tests (some twenty waits), so a failing wait
# fails its own assertion instead of ctest cutting the test off.
set(VELOR_QT_TEST_TIMEOUT 3600)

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

# How a test program compiles. Its sources are mostly GoogleTest's macros,
# whose expansion is costly to optimize and gains nothing from it: in the
# optimized builds a test program compiles at -Og, and in the sanitizer
# build at -O0 (the code under test keeps the build's own level; it lives in
# the libraries the program links). In a build with the fuzz targets too, a
# test program leaves out libFuzzer's coverage feedback, which only the code
# the fuzz targets run needs. And the sources of one program compile as one
# unit, so GoogleTest's and Qt's headers are parsed once a program, not once
# a file. VELOR_FAST_TESTS=OFF compiles them as the rest of the tree.
option(VELOR_FAST_TESTS "Test programs at -Og (optimized builds) or -O0 (sanitizer build) and one unit a program" ON)
# The compile options of a test program's own sources; a test program's
# header image takes them too, as it is valid only with the flags it was
# made with.
function(_velor_test_compile_options target)
  if(VELOR_FUZZ)
    target_compile_options(${target} PRIVATE -fno-sanitize=fuzzer-no-link)
  endif()
  if(NOT VELOR_FAST_TESTS)
    return()
  endif()
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release,MinSizeRel>:-Og>)
  if(VELOR_SANITIZE)
    target_compile_options(${target} PRIVATE -O0)
  endif()
endfunction()
function(_velor_fast_test_build target)
  _velor_test_compile_options(${target})
  if(VELOR_FAST_TESTS)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
  endif()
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
  _velor_fast_test_build(${target})
  set_property(GLOBAL APPEND PROPERTY VELOR_GTEST_TARGETS ${target})
  set(fixtures)
  if(T_FIXTURES)
    set(fixtures FIXTURES_REQUIRED "${T_FIXTURES}")
  endif()
  set(timeout ${VELOR_TEST_TIMEOUT})
  if("velor_qt_test_app" IN_LIST T_LIBS)
    set(timeout ${VELOR_QT_TEST_TIMEOUT})
  endif()
  gtest_discover_tests(${target}
    PROPERTIES LABELS ${T_LABEL} ${fixtures} TIMEOUT ${timeout}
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

# Precompiled headers. Parsing GoogleTest, and for the widget code the Qt
# Widgets headers, is most of the compile time of a test or window source;
# the programs and libraries of one kind reuse one header image instead. A
# target's kind follows from what it links, read once all targets exist: code
# on Qt Widgets compiles with Qt's definitions and -fPIC, a test program on
# GoogleTest alone with -fPIE, and a header image is valid only with the
# flags it was made with. Code on some other part of Qt alone gets none, and
# so do the libraries and programs outside Qt (their common headers are
# light). Qt Test stays out of the images: it defines per-folder path macros,
# which differ between programs.
set(VELOR_PCH_GTEST <gtest/gtest.h> <string> <vector>)
set(VELOR_PCH_QT
  <QApplication> <QWidget> <QTimer> <QPushButton> <QLabel> <QLineEdit>
  <QKeyEvent> <QCloseEvent> <QScreen> <QPainter> <QImage> <QVBoxLayout>
  <QHBoxLayout> <QStyle> <string> <vector>)
# On a quiet machine the images took a quarter to a third off the plain and
# the sanitizer builds; on a loaded one, loading an image of 90 to 200 MB
# cost about as much as the parsing it saved. -DVELOR_PCH=OFF builds
# without them (and shows a source that leans on an image for an include).
option(VELOR_PCH "Precompiled headers for the test programs and the Qt code" ON)

# The kind of a target: "qt" when it compiles against Qt Widgets, "other"
# when it compiles against another part of Qt only, "plain" else.
# Link-only dependencies (a library's private ones) give no compile flags
# and are not followed.
function(_velor_pch_kind target out)
  set(queue ${target})
  set(seen)
  set(kind plain)
  while(queue)
    list(POP_FRONT queue t)
    if(t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    if(t MATCHES "^Qt6::")
      if(t STREQUAL "Qt6::Widgets")
        set(kind qt)
      elseif(kind STREQUAL plain)
        set(kind other)
      endif()
      continue()
    endif()
    if(NOT TARGET ${t})
      continue()
    endif()
    # The target's own links and what its dependencies pass on.
    get_target_property(libs ${t} INTERFACE_LINK_LIBRARIES)
    if(t STREQUAL target)
      get_target_property(own ${t} LINK_LIBRARIES)
      if(own)
        list(APPEND libs ${own})
      endif()
    endif()
    foreach(lib IN LISTS libs)
      if(lib AND NOT lib MATCHES "[$<>]")
        list(APPEND queue ${lib})
      endif()
    endforeach()
  endwhile()
  set(${out} ${kind} PARENT_SCOPE)
endfunction()

# The targets of a folder and of every folder below it.
function(_velor_all_targets dir out)
  get_property(all DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subs)
    _velor_all_targets(${sub} below)
    list(APPEND all ${below})
  endforeach()
  set(${out} ${all} PARENT_SCOPE)
endfunction()

# The header image <host> of the given headers, with the compile flags the
# linked libraries give, and for <for_tests> TRUE those of a test program.
function(_velor_pch_host host pic for_tests headers libs)
  if(TARGET ${host})
    return()
  endif()
  set(stub ${CMAKE_BINARY_DIR}/velor_pch_stub.cc)
  if(NOT EXISTS ${stub})
    file(WRITE ${stub} "")
  endif()
  add_library(${host} OBJECT ${stub})
  target_link_libraries(${host} PRIVATE ${libs})
  target_precompile_headers(${host} PRIVATE ${headers})
  if(for_tests)
    _velor_test_compile_options(${host})
  endif()
  if(NOT pic)
    # An object library compiles with -fPIC, the programs it serves with -fPIE.
    set_target_properties(${host} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(${host} PRIVATE ${CMAKE_CXX_COMPILE_OPTIONS_PIE})
  endif()
endfunction()

# Runs once the whole tree is configured: makes the header images and hands
# each test program and each target on Qt Widgets the one of its kind.
function(_velor_pch)
  if(NOT VELOR_PCH)
    return()
  endif()
  get_property(tests GLOBAL PROPERTY VELOR_GTEST_TARGETS)
  _velor_all_targets(${CMAKE_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    _velor_pch_kind(${target} kind)
    if(kind STREQUAL qt AND NOT TARGET Qt6::Widgets)
      find_package(Qt6 REQUIRED COMPONENTS Widgets)
    endif()
    set(host)
    if(target IN_LIST tests)
      if(kind STREQUAL qt)
        set(host velor_pch_qt_test)
        _velor_pch_host(${host} ON TRUE "${VELOR_PCH_GTEST};${VELOR_PCH_QT}"
                        "GTest::gtest;Qt6::Widgets")
      elseif(kind STREQUAL plain)
        set(host velor_pch_test)
        _velor_pch_host(${host} OFF TRUE "${VELOR_PCH_GTEST}" "GTest::gtest")
      endif()
    elseif(kind STREQUAL qt)
      set(host velor_pch_qt)
      _velor_pch_host(${host} ON FALSE "${VELOR_PCH_QT}" "Qt6::Widgets")
    endif()
    if(host)
      set_property(TARGET ${target} PROPERTY PRECOMPILE_HEADERS_REUSE_FROM ${host})
      # A header image refused for its flags leaves the build right but
      # slow: say so.
      target_compile_options(${target} PRIVATE -Winvalid-pch)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _velor_pch)

# velor_choose_linker()
# Links with mold, else lld, where the compiler can drive it (VELOR_LINKER
# AUTO); with VELOR_LINKER set to a name, with that one (-fuse-ld=<name>);
# with "default", with the compiler's own. A build links well over a hundred
# test programs, and mold links them several times faster than ld.bfd.
function(velor_choose_linker)
  set(VELOR_LINKER AUTO CACHE STRING "Linker: AUTO (mold, else lld, else the default), default, or a -fuse-ld name")
  include(CheckLinkerFlag)
  if(VELOR_LINKER STREQUAL "default")
    return()
  elseif(VELOR_LINKER STREQUAL "AUTO")
    foreach(name mold lld)
      string(TOUPPER ${name} upper)
      check_linker_flag(CXX -fuse-ld=${name} VELOR_LINKER_${upper})
      if(VELOR_LINKER_${upper})
        add_link_options(-fuse-ld=${name})
        return()
      endif()
    endforeach()
  else()
    add_link_options(-fuse-ld=${VELOR_LINKER})
  endif()
endfunction()

# velor_fuzzer(<name> SOURCES <files...> [LIBS <libs...>] [RUNS <n>] [TIMEOUT <s>])
# A libFuzzer target and a CTest entry (label "fuzz") that runs it for a fixed
# number of runs on its committed seed corpus, fuzz/<name>/corpus; TIMEOUT
# fails any single input that runs longer than that many seconds. The run
# has a time cap of VELOR_FUZZ_CAP seconds; when the cap stops it before its
# count, the fuzz pass names the target at its end (cmake/fuzz_run.sh). Each RUNS is
# set to take at most about a third of the cap while three fuzz targets run
# at once on a busy machine, so that a slower one still ends by the count.
set(VELOR_FUZZ_CAP 120 CACHE STRING "Seconds a fuzz target's run may take")
function(velor_fuzzer name)
  cmake_parse_arguments(F "" "RUNS;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT F_RUNS)
    set(F_RUNS 20000)
  endif()
  add_executable(${name} ${F_SOURCES})
  set_property(GLOBAL APPEND PROPERTY VELOR_FUZZ_TARGETS ${name})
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
            ${PROJECT_SOURCE_DIR}/cmake/fuzz_run.sh ${name} ${F_RUNS} ${VELOR_FUZZ_CAP}
            $<TARGET_FILE:${name}> -seed=1 ${timeout} ${work} ${corpus})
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
