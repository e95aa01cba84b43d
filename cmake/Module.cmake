# stepback_module(<name> [DEPS ...]) builds src/engine/<name>/*.cpp into engine_<name>.
function(stepback_module name)
  cmake_parse_arguments(M "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT srcs)
    # A module that has only headers so far.
    add_library(engine_${name} INTERFACE)
    target_include_directories(engine_${name} INTERFACE "${CMAKE_SOURCE_DIR}/src")
    target_link_libraries(engine_${name} INTERFACE glm::glm ${M_DEPS})
    target_compile_definitions(engine_${name} INTERFACE GLM_ENABLE_EXPERIMENTAL)
    return()
  endif()
  add_library(engine_${name} STATIC ${srcs})
  target_include_directories(engine_${name} PUBLIC "${CMAKE_SOURCE_DIR}/src")
  target_link_libraries(engine_${name} PUBLIC glm::glm ${M_DEPS})
  target_compile_definitions(engine_${name} PUBLIC GLM_ENABLE_EXPERIMENTAL)
endfunction()

# stepback_test(<name> SOURCES ... DEPS ...) adds one GoogleTest executable registered with CTest.
function(stepback_test name)
  cmake_parse_arguments(T "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main ${T_DEPS})
  include(GoogleTest)
  # A list of labels must reach the property as one value.
  string(REPLACE ";" "\\;" labels "${T_LABELS}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${labels}"
                       ENVIRONMENT "STEPBACK_ASSETS=${CMAKE_SOURCE_DIR}/assets;SDL_AUDIODRIVER=dummy")
endfunction()
