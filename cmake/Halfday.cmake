include(GoogleTest)

# halfday_add_test(NAME name SOURCES ... LIBS ... [TIMEOUT s])
# One test executable, registered with CTest test by test, each with a time-out so a
# missing event fails instead of hanging.
function(halfday_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${T_NAME} ${T_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/TestMain.cpp)
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  target_include_directories(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR})
  # TestMain puts these into the environment (HALFDAY_TEST_FIXTURES, HALFDAY_ASSETS_DIR).
  target_compile_definitions(${T_NAME} PRIVATE HALFDAY_TEST_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures"
    HALFDAY_TEST_ASSETS_DIR="${HALFDAY_ASSETS_DIR}")
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${T_TIMEOUT})
endfunction()

# halfday_add_bench(NAME name SOURCES ... LIBS ...)
function(halfday_add_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
  target_include_directories(${B_NAME} PRIVATE ${CMAKE_SOURCE_DIR})
endfunction()

# Adds every folder below the current one (two levels deep at most) that has a CMakeLists.txt,
# so a module is added without touching a shared file.
function(halfday_add_module_folders)
  file(GLOB _lists "${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt" "${CMAKE_CURRENT_SOURCE_DIR}/*/*/CMakeLists.txt")
  list(SORT _lists)
  set(_added "")
  foreach(list IN LISTS _lists)
    get_filename_component(dir "${list}" DIRECTORY)
    file(RELATIVE_PATH rel "${CMAKE_CURRENT_SOURCE_DIR}" "${dir}")
    # A folder whose parent is a module adds its own children.
    get_filename_component(parent "${rel}" DIRECTORY)
    if(parent AND parent IN_LIST _added)
      continue()
    endif()
    if(NOT rel IN_LIST ARGN)
      add_subdirectory(${rel})
    endif()
    list(APPEND _added "${rel}")
  endforeach()
endfunction()
