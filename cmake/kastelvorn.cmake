# One library per subsystem folder. Sources are picked up from the folder itself and its tests
# from tests/, so adding a file needs no edit here. SOURCE_DIRS names further folders whose
# sources and tests belong to this library: the window's handlers of a subsystem sit in a
# window/ folder of that subsystem but are compiled with the window.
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
  else()
    # a folder whose first sources have not landed yet
    add_library(${NAME} INTERFACE)
    target_include_directories(${NAME} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${NAME} INTERFACE ${KV_DEPS})
  endif()
  if(KV_QT AND _src)
    set_target_properties(${NAME} PROPERTIES AUTOMOC ON)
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
    gtest_discover_tests(${NAME}_tests
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KV_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
      DISCOVERY_MODE PRE_TEST
      NO_PRETTY_VALUES)
  endif()
endfunction()
