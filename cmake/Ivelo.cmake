# One place for warnings, definitions, precompiled headers and unity batches of
# every target.
#
# Compile time is dominated by parsing Qt's headers. Three small precompiled
# headers, one per layer, hold the Qt classes most units of that layer include:
#   core  - QtCore only: platform/db, os, net, zip, excel and the database layer
#   ui    - core + the common widget classes: everything that shows a window
#   test  - ui + GoogleTest: the test programs
# A header is only reused by a target whose definitions match the ones it was
# built with, so each header's owner links exactly the Qt modules every user of
# that layer links too; -Werror=invalid-pch turns a refused header into a build
# error instead of a silent full parse.
#
# Sources of one target are compiled in unity batches (IVELO_UNITY_BATCH files a
# unit): a batch parses the header once for several files. File-local names must
# therefore be unique within a folder.

option(IVELO_UNITY "Compile the sources of each target in batches" ON)
set(IVELO_UNITY_BATCH 8 CACHE STRING "Source files per unity batch")

set(IVELO_PCH_CORE
  <QByteArray> <QDate> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QMap>
  <QObject> <QPointer> <QRegularExpression> <QSet> <QString> <QStringList> <QVariant>
  <QCoreApplication> <QTimer> <QUrl>
  <functional> <memory> <optional> <stdexcept> <string> <vector>)
set(IVELO_PCH_UI ${IVELO_PCH_CORE}
  <QAction> <QApplication> <QCheckBox> <QComboBox> <QDialog> <QFormLayout> <QGridLayout>
  <QGroupBox> <QHBoxLayout> <QHeaderView> <QKeyEvent> <QLabel> <QLineEdit> <QPlainTextEdit>
  <QPushButton> <QTabWidget> <QTableView> <QToolBar> <QToolButton> <QTreeWidget>
  <QVBoxLayout> <QWidget>)
set(IVELO_PCH_TEST ${IVELO_PCH_UI} <gtest/gtest.h> <gmock/gmock.h>)

# ccache cannot reuse objects built against a precompiled header by hashing the
# header itself: GCC writes a different file each time. With
# CCACHE_PCH_EXTSUM=1 (set by ivelo.sh) it hashes a ".sum" file beside the
# header instead; ours names everything the header is made of, so objects are
# shared between work trees and survive a rebuilt header.
function(_ivelo_pch_checksum owner)
  string(TOUPPER "${CMAKE_BUILD_TYPE}" _bt)
  set(_text "${ARGN}|${CMAKE_CXX_COMPILER_ID}-${CMAKE_CXX_COMPILER_VERSION}|${CMAKE_CXX_FLAGS}|${CMAKE_CXX_FLAGS_${_bt}}|Qt${Qt6_VERSION}|${IVELO_DEVELOPER_BYPASS}|${GTest_VERSION}")
  string(SHA256 _sum "${_text}")
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/CMakeFiles/${owner}.dir/cmake_pch.hxx.gch.sum CONTENT "${_sum}\n")
endfunction()

function(_ivelo_common_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter -Werror=invalid-pch)
  if(IVELO_UNITY)
    # In a batch every file is an included one, so a test class holding a
    # file-local type is reported as if it sat in a header.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  if(IVELO_DEVELOPER_BYPASS)
    target_compile_definitions(${target} PRIVATE IVELO_DEVELOPER_BYPASS=1)
  endif()
endfunction()

# The owners of the three headers: tiny object libraries that every target of the
# layer reuses.
if(NOT TARGET ivelo_pch_core)
  set(_dummy ${CMAKE_CURRENT_LIST_DIR}/pch_dummy.cpp)
  add_library(ivelo_pch_core OBJECT ${_dummy})
  target_link_libraries(ivelo_pch_core PUBLIC Qt6::Core)
  _ivelo_common_options(ivelo_pch_core)
  target_precompile_headers(ivelo_pch_core PRIVATE ${IVELO_PCH_CORE})
  _ivelo_pch_checksum(ivelo_pch_core ${IVELO_PCH_CORE})

  add_library(ivelo_pch_ui OBJECT ${_dummy})
  target_link_libraries(ivelo_pch_ui PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets)
  _ivelo_common_options(ivelo_pch_ui)
  target_precompile_headers(ivelo_pch_ui PRIVATE ${IVELO_PCH_UI})
  _ivelo_pch_checksum(ivelo_pch_ui ${IVELO_PCH_UI})
endif()

# ivelo_target_defaults(target [PCH core|ui|test])
function(ivelo_target_defaults target)
  cmake_parse_arguments(A "" "PCH" "" ${ARGN})
  if(NOT A_PCH)
    set(A_PCH ui)
  endif()
  _ivelo_common_options(${target})
  if(A_PCH STREQUAL "test" AND NOT TARGET ivelo_pch_test)
    # Created on first use: GoogleTest is only looked for where tests are built.
    add_library(ivelo_pch_test OBJECT ${CMAKE_SOURCE_DIR}/cmake/pch_dummy.cpp)
    target_link_libraries(ivelo_pch_test PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets GTest::gtest GTest::gmock)
    _ivelo_common_options(ivelo_pch_test)
    target_precompile_headers(ivelo_pch_test PRIVATE ${IVELO_PCH_TEST})
    _ivelo_pch_checksum(ivelo_pch_test ${IVELO_PCH_TEST})
  endif()
  target_precompile_headers(${target} REUSE_FROM ivelo_pch_${A_PCH})
  set_target_properties(${target} PROPERTIES
    UNITY_BUILD ${IVELO_UNITY} UNITY_BUILD_BATCH_SIZE ${IVELO_UNITY_BATCH})
endfunction()

# ivelo_add_library(name SOURCES a.cpp ... DEPS lib ... [PCH core|ui])
# The build refuses a source or header of the target whose Latin-1 literal
# holds a non-ASCII character (see CheckLatin1.cmake). The check runs again
# only when one of the files changes.
function(ivelo_check_latin1 name)
  get_target_property(_srcs ${name} SOURCES)
  file(GLOB_RECURSE _hdrs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(_abs "")
  foreach(_s IN LISTS _srcs _hdrs)
    if(_s MATCHES "\\.(cpp|h)$")
      get_filename_component(_p "${_s}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
      list(APPEND _abs "${_p}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES _abs)
  list(JOIN _abs "\n" _linhas)
  set(_lista ${CMAKE_CURRENT_BINARY_DIR}/${name}_latin1.txt)
  file(CONFIGURE OUTPUT ${_lista} CONTENT "${_linhas}\n")
  set(_marca ${CMAKE_CURRENT_BINARY_DIR}/${name}_latin1.stamp)
  add_custom_command(OUTPUT ${_marca}
    COMMAND ${CMAKE_COMMAND} -DLIST=${_lista} -DSTAMP=${_marca} -P ${CMAKE_SOURCE_DIR}/cmake/CheckLatin1.cmake
    DEPENDS ${_abs} ${_lista} ${CMAKE_SOURCE_DIR}/cmake/CheckLatin1.cmake
    COMMENT "Latin-1 literals of ${name}"
    VERBATIM)
  target_sources(${name} PRIVATE ${_marca})
endfunction()

function(ivelo_add_library name)
  cmake_parse_arguments(A "" "PCH" "SOURCES;DEPS;RESOURCES" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES} ${A_RESOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/.. ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  ivelo_check_latin1(${name})
  if(A_PCH)
    ivelo_target_defaults(${name} PCH ${A_PCH})
  else()
    ivelo_target_defaults(${name})
  endif()
endfunction()

# ivelo_add_test(name SOURCES a.cpp ... DEPS lib ... [SHARDS n]): one GoogleTest
# program per folder, run offscreen, once per database engine chosen by
# IVELO_TEST_DB. A slow program is registered SHARDS times, each running its
# share of the tests (GoogleTest sharding), so CTest runs the shares in parallel.
function(ivelo_add_test name)
  cmake_parse_arguments(A "" "SHARDS" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/TestMain.cpp)
  # The NF-e signature check is linked in: the test programs do not load it
  # as a module from beside the executable as the program does.
  target_link_libraries(${name} PRIVATE ivelo_test_support ivelo_assinatura_nfe_ligada ${A_DEPS} GTest::gtest GTest::gmock)
  # The .xls reading process lies beside each test program as beside the
  # program, so the tests read spreadsheets through it as the program does.
  add_dependencies(${name} ivelo_xls_reader)
  file(CREATE_LINK ${CMAKE_BINARY_DIR}/app/ivelo_xls_reader ${CMAKE_CURRENT_BINARY_DIR}/ivelo_xls_reader SYMBOLIC)
  ivelo_target_defaults(${name} PCH test)
  ivelo_check_latin1(${name})
  set(_env "QT_QPA_PLATFORM=offscreen;IVELO_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  if(NOT A_SHARDS OR A_SHARDS LESS 2)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${_env}" TIMEOUT 1200)
  else()
    math(EXPR _last "${A_SHARDS} - 1")
    foreach(i RANGE ${_last})
      add_test(NAME ${name}_${i} COMMAND ${name})
      set_tests_properties(${name}_${i} PROPERTIES
        ENVIRONMENT "${_env};GTEST_TOTAL_SHARDS=${A_SHARDS};GTEST_SHARD_INDEX=${i}"
        TIMEOUT 1200)
    endforeach()
  endif()
endfunction()
