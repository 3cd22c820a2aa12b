# One place for warnings, definitions and precompiled headers of every target.

function(ivelo_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  if(IVELO_DEVELOPER_BYPASS)
    target_compile_definitions(${target} PRIVATE IVELO_DEVELOPER_BYPASS=1)
  endif()
  target_precompile_headers(${target} REUSE_FROM ivelo_pch)
endfunction()

# A tiny object library owns the precompiled header so that every target reuses one.
if(NOT TARGET ivelo_pch)
  add_library(ivelo_pch OBJECT ${CMAKE_CURRENT_LIST_DIR}/pch_dummy.cpp)
  target_link_libraries(ivelo_pch PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Sql)
  target_compile_options(ivelo_pch PRIVATE -Wall -Wextra -Wno-unused-parameter)
  if(IVELO_DEVELOPER_BYPASS)
    target_compile_definitions(ivelo_pch PRIVATE IVELO_DEVELOPER_BYPASS=1)
  endif()
  target_precompile_headers(ivelo_pch PRIVATE
    <QtCore/QtCore> <QtGui/QtGui> <QtWidgets/QtWidgets> <QtSql/QtSql>
    <memory> <vector> <string> <functional> <optional> <stdexcept>)
endif()

# ivelo_add_library(name SOURCES a.cpp ... DEPS lib ... [RESOURCES x.qrc])
function(ivelo_add_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;RESOURCES" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES} ${A_RESOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/.. ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  ivelo_target_defaults(${name})
endfunction()

# ivelo_add_test(name SOURCES a.cpp ... DEPS lib ...): one GoogleTest program per
# folder, run offscreen, once per database engine chosen by IVELO_TEST_DB.
function(ivelo_add_test name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/TestMain.cpp)
  target_link_libraries(${name} PRIVATE ivelo_test_support ${A_DEPS} GTest::gtest GTest::gmock)
  ivelo_target_defaults(${name})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;IVELO_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
    TIMEOUT 1200)
endfunction()
