# The Qt windows over navi_secondary (included from the parent folder, so
# paths start at qt/).
find_package(Qt6 REQUIRED COMPONENTS Widgets)
add_library(navi_secondary_qt STATIC qt/config_dialog.cc qt/splash_screen.cc)
target_link_libraries(navi_secondary_qt PUBLIC navi_secondary navi_controls_qt velor_ui_qt Qt6::Widgets)
# The default places below the main window.
target_sources(navi_secondary_qt PRIVATE qt/window_places.cc)
# The about box and the reconstruction window, and the main and texts
# windows' commands that open them and the configuration dialog.
target_sources(navi_secondary_qt PRIVATE qt/about_box.cc qt/reconstruction_form.cc)
target_link_libraries(navi_secondary_qt PUBLIC navi_htmlview_qt navi_objpage_qt)
target_sources(navi_windows_qt PRIVATE qt/main_form_secondary.cc qt/derechos_options.cc)
target_link_libraries(navi_windows_qt PUBLIC navi_secondary_qt)

if(VELOR_TESTS)
  find_package(Qt6 REQUIRED COMPONENTS Test)
  velor_gtest(secondary_qt_test LABEL ui AREA secondary
    SOURCES qt/tests/secondary_qt_test.cc
    LIBS navi_secondary_qt velor_qt_test_app)
  if(TARGET secondary_qt_test)
    target_compile_definitions(secondary_qt_test PRIVATE VELOR_SCREENS_DIR="${CMAKE_BINARY_DIR}/screens")
  endif()
endif()

# The news window, and the main window's commands that open it.
target_sources(navi_secondary_qt PRIVATE qt/news_form.cc)
target_link_libraries(navi_secondary_qt PUBLIC navi_htmlview_qt)
target_sources(navi_windows_qt PRIVATE qt/main_form_news.cc)
target_link_libraries(navi_windows_qt PUBLIC navi_secondary_qt)
if(VELOR_TESTS AND TARGET tariffbuild)
  velor_gtest(news_notes_qt_test LABEL ui AREA secondary FIXTURES tariff_data
    SOURCES qt/tests/news_qt_test.cc qt/tests/explicativas_qt_test.cc
    LIBS navi_windows_qt velor_qt_test_app Qt6::Test)
  target_compile_definitions(news_notes_qt_test PRIVATE
    VELOR_TARIFF_DATA="${VELOR_TARIFF_DATA}"
    VELOR_SCREENS_DIR="${CMAKE_BINARY_DIR}/screens")
endif()

# The explanatory-notes window, and the main window's commands for it.
if(TARGET navi_dbpage)
  target_sources(navi_secondary_qt PRIVATE qt/explicativas_form.cc)
  target_link_libraries(navi_secondary_qt PUBLIC navi_objpage_qt)
  target_sources(navi_windows_qt PRIVATE qt/main_form_explicativas.cc)
endif()
