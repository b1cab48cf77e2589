# One library per subsystem folder. Sources are picked up from the folder itself and its tests
# from tests/, so adding a file needs no edit here. SOURCE_DIRS names further folders whose
# sources and tests belong to this library: the window's handlers of a subsystem sit in a
# window/ folder of that subsystem but are compiled with the window.
set(KV_TEST_SHARDS 6 CACHE STRING "Processes per test binary")
set(KV_STD_HEADERS <algorithm> <array> <cmath> <cstdint> <functional> <map> <memory> <optional> <string>
    <string_view> <unordered_map> <vector>)
set(KV_QT_HEADERS <QApplication> <QCheckBox> <QComboBox> <QImage> <QLabel> <QLineEdit> <QListWidget>
    <QPainter> <QPlainTextEdit> <QPushButton> <QRadioButton> <QTabWidget> <QTableWidget> <QWidget>)

# Compiles the sources of a target a few at a time in one unit: the headers and the test
# framework's templates that every file repeats are then compiled once per batch. Names at file
# level (anonymous namespaces included) must therefore differ between the files of a target.
set(KV_UNITY_BATCH 8 CACHE STRING "Sources per unity unit of the test targets (1: one unit per file)")
function(kv_unity TARGET)
  if(KV_UNITY_BATCH GREATER 1)
    set_target_properties(${TARGET} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KV_UNITY_BATCH})
    # A fixture in a file's anonymous namespace is then seen as declared in an included file.
    target_compile_options(${TARGET} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# The linker of the LLVM project, where it is installed, links the large test programs in a
# fraction of the time of the default one.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld KV_HAVE_LLD)
if(KV_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# A program over the window's libraries takes their precompiled header (same flags, same headers).
function(kv_qt_pch TARGET)
  get_property(_first GLOBAL PROPERTY KV_QT_PCH_TARGET)
  if(_first)
    target_precompile_headers(${TARGET} REUSE_FROM ${_first})
  endif()
endfunction()

function(kv_subsystem NAME)
  cmake_parse_arguments(KV "QT" "" "DEPS;TEST_DEPS;SOURCE_DIRS" ${ARGN})
  set(_dirs ${CMAKE_CURRENT_SOURCE_DIR} ${KV_SOURCE_DIRS})
  set(_src)
  set(_tests)
  foreach(_d ${_dirs})
    file(GLOB _s CONFIGURE_DEPENDS ${_d}/*.cpp ${_d}/*.h)
    file(GLOB _t CONFIGURE_DEPENDS ${_d}/tests/*.cpp)
    list(APPEND _src ${_s})
    list(APPEND _tests ${_t})
  endforeach()
  list(FILTER _src EXCLUDE REGEX "/main\\.cpp$")
  if(_src)
    add_library(${NAME} STATIC ${_src})
    target_include_directories(${NAME} PUBLIC ${_dirs})
    target_link_libraries(${NAME} PUBLIC ${KV_DEPS})
    kv_unity(${NAME})
  else()
    # a folder whose first sources have not landed yet
    add_library(${NAME} INTERFACE)
    target_include_directories(${NAME} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${NAME} INTERFACE ${KV_DEPS})
  endif()
  if(KV_QT AND _src)
    set_target_properties(${NAME} PROPERTIES AUTOMOC ON)
  endif()
  # The headers every file of a folder reads are parsed once per target; parsing them again
  # for each file is most of what a build costs.
  # The Qt libraries share one: each costs as much to build as several files to compile.
  if(_src AND KV_QT)
    get_property(_first GLOBAL PROPERTY KV_QT_PCH_TARGET)
    if(_first)
      target_precompile_headers(${NAME} REUSE_FROM ${_first})
    else()
      target_precompile_headers(${NAME} PRIVATE ${KV_STD_HEADERS} ${KV_QT_HEADERS})
      set_property(GLOBAL PROPERTY KV_QT_PCH_TARGET ${NAME})
    endif()
  endif()
  if(_tests)
    add_executable(${NAME}_tests ${_tests})
    foreach(_d ${_dirs})
      target_include_directories(${NAME}_tests PRIVATE ${_d}/tests)
    endforeach()
    target_link_libraries(${NAME}_tests PRIVATE ${NAME} ${KV_TEST_DEPS} GTest::gtest GTest::gtest_main)
    if(KV_QT)
      set_target_properties(${NAME}_tests PROPERTIES AUTOMOC ON)
    endif()
    if(KV_QT)
      # So do the test programs of the Qt libraries.
      get_property(_first GLOBAL PROPERTY KV_QT_TEST_PCH_TARGET)
      if(_first)
        target_precompile_headers(${NAME}_tests REUSE_FROM ${_first})
      else()
        target_precompile_headers(${NAME}_tests PRIVATE ${KV_STD_HEADERS} <gtest/gtest.h> ${KV_QT_HEADERS})
        set_property(GLOBAL PROPERTY KV_QT_TEST_PCH_TARGET ${NAME}_tests)
      endif()
    else()
      target_precompile_headers(${NAME}_tests PRIVATE ${KV_STD_HEADERS} <gtest/gtest.h>)
    endif()
    # Test code itself runs little: the time goes into compiling its many expectations.
    target_compile_options(${NAME}_tests PRIVATE -O0)
    kv_unity(${NAME}_tests)
    # A few processes per test binary, each running its share of the cases: a process per case
    # would pay the start of the window and the analysis record hundreds of times.
    foreach(_shard RANGE 1 ${KV_TEST_SHARDS})
      math(EXPR _index "${_shard} - 1")
      add_test(NAME ${NAME}_${_shard}of${KV_TEST_SHARDS} COMMAND ${NAME}_tests
               WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
      set_tests_properties(${NAME}_${_shard}of${KV_TEST_SHARDS} PROPERTIES ENVIRONMENT
        "QT_QPA_PLATFORM=offscreen;KV_SOURCE_DIR=${CMAKE_SOURCE_DIR};GTEST_TOTAL_SHARDS=${KV_TEST_SHARDS};GTEST_SHARD_INDEX=${_index}")
    endforeach()
  endif()
endfunction()
