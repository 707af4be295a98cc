# navi32's update roads (from the web through the updater, from an update
# disk through its setup program) and the notifier commands; Qt-free, tested
# on the headless platform with stub programs.
set(_upd ${CMAKE_CURRENT_LIST_DIR})
add_library(navi_updates STATIC
  ${_upd}/update_command.cc
  ${_upd}/update_disk.cc
  ${_upd}/update_programs.cc
  ${_upd}/update_wait.cc
  ${_upd}/notifier.cc
  ${_upd}/web_update.cc)
target_include_directories(navi_updates PUBLIC ${PROJECT_SOURCE_DIR}/app/ui)
target_link_libraries(navi_updates PUBLIC navi_ui navi_tariff_codes velor_spawn velor_lockfile
                      velor_loopback velor_mounts velor_path)

if(VELOR_TESTS)
  # A stand-in for the updater, bellman and a setup program: records its
  # argv, working folder and open descriptors, then acts as told.
  add_executable(update_stub ${_upd}/tests/support/update_stub.cc)
endif()
velor_gtest(updates_test LABEL ui AREA updates
  SOURCES
    ${_upd}/tests/update_command_test.cc
    ${_upd}/tests/update_disk_test.cc
    ${_upd}/tests/update_wait_test.cc
    ${_upd}/tests/notifier_test.cc
    ${_upd}/tests/update_programs_test.cc
    ${_upd}/tests/web_update_test.cc
  LIBS navi_updates velor_ui_headless)
if(TARGET updates_test)
  target_compile_definitions(updates_test PRIVATE UPDATE_STUB="$<TARGET_FILE:update_stub>")
endif()

# Against the real updater and the loopback update server.
velor_gtest(updates_interop_test LABEL ui AREA updates
  SOURCES ${_upd}/tests/web_update_interop_test.cc
  LIBS navi_updates velor_ui_headless updtest)
if(TARGET updates_interop_test)
  add_dependencies(updates_interop_test updater)
  target_compile_definitions(updates_interop_test PRIVATE UPDATER_PROGRAM="$<TARGET_FILE:updater>")
endif()

# The commands in the main window: TExecForm and the main window's update
# host, part of the Qt windows.
if(TARGET navi_windows_qt)
  target_sources(navi_windows_qt PRIVATE
    ${_upd}/qt/exec_form.cc
    ${_upd}/qt/main_form_updates.cc)
  target_link_libraries(navi_windows_qt PUBLIC navi_updates)
endif()
if(TARGET navi_windows_qt AND TARGET tariffbuild AND VELOR_TESTS)
  find_package(Qt6 REQUIRED COMPONENTS Test)
  velor_gtest(navi_updates_qt_test LABEL ui AREA updates FIXTURES tariff_data
    SOURCES ${_upd}/qt/tests/updates_qt_test.cc
    LIBS navi_windows_qt velor_qt_test_app Qt6::Test)
  add_dependencies(navi_updates_qt_test update_stub)
  target_compile_definitions(navi_updates_qt_test PRIVATE
    UPDATE_STUB="$<TARGET_FILE:update_stub>"
    VELOR_TARIFF_DATA="${VELOR_TARIFF_DATA}"
    VELOR_SCREENS_DIR="${CMAKE_BINARY_DIR}/screens")
  # Window places go to the program's own settings file, one per test
  # binary: its tests take turns.
  velor_gtest_properties(navi_updates_qt_test RESOURCE_LOCK navi_updates_qt_places)
endif()

# "-doupd" in the real program (navi32_scripted), with the stub as updater.
if(TARGET navi32_scripted AND TARGET tariffbuild)
  velor_gtest(navi32_update_test LABEL ui AREA updates FIXTURES tariff_data
    SOURCES ${_upd}/tests/navi32_update_test.cc)
  add_dependencies(navi32_update_test navi32_scripted update_stub)
  target_include_directories(navi32_update_test PRIVATE ${PROJECT_SOURCE_DIR}/app/ui)
  target_compile_definitions(navi32_update_test PRIVATE
    UPDATE_STUB="$<TARGET_FILE:update_stub>"
    NAVI32_SCRIPTED="$<TARGET_FILE:navi32_scripted>"
    VELOR_TARIFF_DATA="${VELOR_TARIFF_DATA}")
endif()
