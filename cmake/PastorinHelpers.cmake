# Adds every sub-folder of the current folder that has its own CMakeLists.txt,
# so each area can be added or built on its own.
function(pastorin_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# pastorin_add_test(<name> SOURCES ... LIBS ... [QT] [SHARDS n])
# GoogleTest executable registered with CTest; widget tests run offscreen. With SHARDS, the
# executable's tests are split over n CTest tests (<name>_1 ... <name>_n) that run in
# parallel, each within its own time limit.
function(pastorin_add_test name)
  cmake_parse_arguments(T "QT" "SHARDS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_QT)
    target_link_libraries(${name} PRIVATE ${T_LIBS} Qt6::Test)
  else()
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  endif()
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  # Sanitized code runs several times slower; the limit only catches a hang.
  set(limit 600)
  if(PASTORIN_SANITIZE)
    set(limit 1800)
    target_compile_definitions(${name} PRIVATE PASTORIN_SANITIZED)
  endif()
  set(environment "PASTORIN_PROGRAM_DIR=${PASTORIN_SHIPPED_DIR};QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")
  if(NOT T_SHARDS)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT ${limit})
    return()
  endif()
  foreach(shard RANGE 1 ${T_SHARDS})
    math(EXPR index "${shard} - 1")
    add_test(NAME ${name}_${shard} COMMAND ${name})
    set_tests_properties(${name}_${shard} PROPERTIES
      ENVIRONMENT "${environment};GTEST_TOTAL_SHARDS=${T_SHARDS};GTEST_SHARD_INDEX=${index}"
      TIMEOUT ${limit})
  endforeach()
endfunction()

# pastorin_add_library(<name> LIBS ... [EXCLUDE files...])
# One library from the .cpp/.h files of the current folder (sub-folders with their
# own CMakeLists.txt are left to themselves).
function(pastorin_add_library name)
  cmake_parse_arguments(L "" "" "LIBS;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  foreach(ex IN LISTS L_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${ex})
  endforeach()
  set(cpp ${sources})
  list(FILTER cpp INCLUDE REGEX "\\.cpp$")
  if(cpp)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${L_LIBS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${L_LIBS})
  endif()
endfunction()

# pastorin_add_screen(<name> LIBS ... [EXCLUDE files...])
# A screen folder's library (screens/<screen>/: its .cpp, .h, .ui and .qrc files).
# Every screen library is linked into the program's `screens` library.
function(pastorin_add_screen name)
  pastorin_add_library(${name} ${ARGN})
  file(GLOB forms CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.ui)
  if(forms)
    target_sources(${name} PRIVATE ${forms})
  endif()
  set_property(GLOBAL APPEND PROPERTY PASTORIN_SCREEN_LIBS ${name})
endfunction()
