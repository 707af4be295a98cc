# The logic of the windows around the main, texts and duties windows (news,
# configuration, about), free of the window system.
add_library(navi_secondary STATIC about_info.cc about_texts.cc config_logic.cc news.cc)
if(TARGET navi_dbpage)
  target_sources(navi_secondary PRIVATE config_form.cc reconstruction.cc)
  target_link_libraries(navi_secondary PUBLIC navi_dbpage)
endif()
if(TARGET navi_dbpage AND TARGET navi_htmlview)
  target_sources(navi_secondary PRIVATE config_targets.cc)
  target_link_libraries(navi_secondary PUBLIC navi_htmlview navi_windows)
endif()
target_include_directories(navi_secondary PUBLIC ${PROJECT_SOURCE_DIR}/app/ui ${PROJECT_SOURCE_DIR}/app)
target_link_libraries(navi_secondary PUBLIC navi_ui navi_foundation navi_tariff_notetext velor_version velor_codepage velor_account ${CMAKE_DL_LIBS})

if(VELOR_TESTS)
  include(tests/secondary.cmake)
endif()
if(VELOR_QT)
  include(qt/secondary.cmake)
endif()

# The news window's logic over the viewer's page control; the start-up's
# news step reaches it.
target_sources(navi_secondary PRIVATE news_window.cc)
target_link_libraries(navi_secondary PUBLIC navi_htmlview)
target_link_libraries(navi_windows PUBLIC navi_secondary)

# The explanatory-notes window's logic and the main window's commands for it.
if(TARGET navi_dbpage)
  target_sources(navi_secondary PRIVATE explicativas.cc)
  target_link_libraries(navi_secondary PUBLIC navi_tariff_notes)
endif()
