# One static library per folder, made of every source in it (EXCLUDE names sources that belong
# elsewhere, relative to the folder). A dependency that is not a target is an error.
function(tf_module name dir)
  cmake_parse_arguments(M "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE cpps CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  file(GLOB_RECURSE hdrs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.h)
  # Sources named *_main.cpp are programs of their own, not part of the library.
  list(FILTER cpps EXCLUDE REGEX "_main\\.cpp$")
  foreach(x IN LISTS M_EXCLUDE)
    list(REMOVE_ITEM cpps ${CMAKE_SOURCE_DIR}/${dir}/${x})
    list(REMOVE_ITEM hdrs ${CMAKE_SOURCE_DIR}/${dir}/${x})
  endforeach()
  if(NOT cpps)
    message(FATAL_ERROR "tf_module(${name}): no sources in ${dir}")
  endif()
  foreach(d IN LISTS M_DEPS)
    if(NOT TARGET ${d})
      message(FATAL_ERROR "tf_module(${name}): unknown dependency ${d}")
    endif()
  endforeach()
  add_library(tf_${name} STATIC ${cpps} ${hdrs})
  target_include_directories(tf_${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(tf_${name} PUBLIC ${M_DEPS} Qt6::Core)
endfunction()

# One test program per folder of tests/, each test registered as "<folder>.<Suite>.<Test>".
# EXCLUDE names subfolders whose sources make programs of their own.
function(tf_tests name)
  cmake_parse_arguments(T "" "" "DEPS;FIXTURES;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  foreach(x IN LISTS T_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${name}/${x}/")
  endforeach()
  if(NOT srcs)
    return()
  endif()
  foreach(d IN LISTS T_DEPS)
    if(NOT TARGET ${d})
      message(FATAL_ERROR "tf_tests(${name}): unknown dependency ${d}")
    endif()
  endforeach()
  add_executable(test_${name} ${srcs})
  target_include_directories(test_${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(test_${name} PRIVATE ${T_DEPS} GTest::gtest GTest::gmock tf_testsupport)
  target_compile_definitions(test_${name} PRIVATE
    TF_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures" TF_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    TF_PG_DIR="${CMAKE_BINARY_DIR}/pg")
  # FIXTURES: ctest fixtures every test of the program requires (e.g. pg_server).
  gtest_discover_tests(test_${name} TEST_PREFIX "${name}." DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" FIXTURES_REQUIRED "${T_FIXTURES}")
endfunction()
