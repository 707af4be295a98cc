velor_gtest(secondary_logic_test LABEL ui AREA secondary FIXTURES tariff_data
  SOURCES tests/news_test.cc tests/about_info_test.cc tests/config_logic_test.cc
  LIBS navi_secondary velor_ui_headless)
add_dependencies(secondary_logic_test velor_version_fixture)
target_compile_definitions(secondary_logic_test PRIVATE
  VELOR_TARIFF_DATA="${VELOR_TARIFF_DATA}"
  FIXTURE_LIB="$<TARGET_FILE:velor_version_fixture>")

if(TARGET navi_dbpage_testing AND TARGET tariffbuild)
  velor_gtest(secondary_pages_test LABEL ui AREA secondary FIXTURES tariff_data
    SOURCES tests/reconstruction_test.cc tests/config_form_test.cc
    LIBS navi_secondary navi_dbpage_testing velor_tariffsrc velor_ui_headless)
  target_compile_definitions(secondary_pages_test PRIVATE
    VELOR_TARIFF_DATA="${VELOR_TARIFF_DATA}"
    VELOR_SAMPLE_SOURCE="${PROJECT_SOURCE_DIR}/data/sample/tariff.json")
endif()
if(TARGET secondary_pages_test AND TARGET navi_htmlview)
  target_sources(secondary_pages_test PRIVATE tests/config_targets_test.cc)
endif()

velor_gtest(news_logic_test LABEL ui AREA secondary FIXTURES tariff_data
  SOURCES tests/news_window_test.cc
  LIBS navi_secondary velor_ui_headless)
target_compile_definitions(news_logic_test PRIVATE VELOR_TARIFF_DATA="${VELOR_TARIFF_DATA}")

if(TARGET navi_dbpage_testing AND TARGET tariffbuild)
  velor_gtest(explicativas_test LABEL ui AREA secondary FIXTURES tariff_data
    SOURCES tests/explicativas_test.cc
    LIBS navi_secondary navi_dbpage_testing velor_tariffsrc velor_ui_headless)
  target_compile_definitions(explicativas_test PRIVATE
    VELOR_TARIFF_DATA="${VELOR_TARIFF_DATA}"
    VELOR_SAMPLE_SOURCE="${PROJECT_SOURCE_DIR}/data/sample/tariff.json")
endif()
