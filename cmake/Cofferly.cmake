# Shared build settings and the helpers that turn one source folder into one
# target, so adding a file never means editing a CMakeLists.txt.

add_library(cofferly_warnings INTERFACE)
target_compile_options(cofferly_warnings INTERFACE -Wall -Wextra)

if(COFFERLY_SANITIZE)
  target_compile_options(cofferly_warnings INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(cofferly_warnings INTERFACE -fsanitize=address,undefined)
endif()
if(COFFERLY_TSAN)
  target_compile_options(cofferly_warnings INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(cofferly_warnings INTERFACE -fsanitize=thread)
endif()

# cofferly_core_library(<folder> [DEPS targets...])
# Builds src/core/<folder>/*.cpp into the static library cofferly_<folder>.
# The include root is src/, so code includes "core/model/CRecord.h".
function(cofferly_core_library folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  set(target cofferly_${folder})
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS} cofferly_warnings)
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# cofferly_test_folder(<folder under tests/> LABEL <label> LIBS targets... [ENV VAR=value...])
# Builds tests/<folder>/*.cpp into one GoogleTest executable registered with CTest.
function(cofferly_test_folder folder)
  cmake_parse_arguments(ARG "" "LABEL" "LIBS;ENV" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  string(REPLACE "/" "_" name "test_${folder}")
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main
                                        cofferly_warnings)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE
    COFFERLY_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES LABELS ${ARG_LABEL}
                       ENVIRONMENT "${ARG_ENV}" TIMEOUT 300)
endfunction()
