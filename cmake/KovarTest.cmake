# kovar_add_test(<name> <command> [args...]): a CTest entry that runs its
# command through cmake/test_env.sh, with a home, a temporary folder and a
# station folder of its own under build/<preset>/testenv/<name>; the test
# fails when it leaves anything in its home.
set(KOVAR_TEST_ENV_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/test_env.sh)
set(KOVAR_TEST_ENV_ROOT ${CMAKE_BINARY_DIR}/testenv)
function(kovar_add_test name)
  add_test(NAME ${name} COMMAND bash ${KOVAR_TEST_ENV_SCRIPT} ${KOVAR_TEST_ENV_ROOT}/${name} ${ARGN})
endfunction()

# kovar_test(<name> LABEL <label> SOURCES ... [LIBS ...] [DB] [TIMEOUT s])
# One CTest entry per test program. DB tests require the private PostgreSQL
# cluster fixture and get a fresh database per suite from testsupport.
function(kovar_test name)
  cmake_parse_arguments(T "DB" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_LABEL)
    message(FATAL_ERROR "kovar_test(${name}): LABEL is required")
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} kovar_testmain)
  kovar_add_test(${name} $<TARGET_FILE:${name}>)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES
    LABELS "${T_LABEL}"
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KOVAR_TEST_CLUSTER=${KOVAR_TEST_CLUSTER_DIR};KOVAR_SOURCE_DIR=${CMAKE_SOURCE_DIR};KOVAR_BINARY_DIR=${CMAKE_BINARY_DIR};ASAN_OPTIONS=detect_leaks=1:abort_on_error=0;UBSAN_OPTIONS=print_stacktrace=1;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/cmake/lsan.supp")
  if(T_DB)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED pgcluster)
  endif()
endfunction()

# kovar_library(<target> [SHARED] LIBS ...): a library from src/*.cpp (and any
# .h under include/ or src/ for moc), with tests/*_test.cpp each built as a
# test program labelled after the folder. Every test may use the database.
function(kovar_library target)
  cmake_parse_arguments(L "SHARED" "LABEL" "LIBS;PRIVATE_LIBS;TEST_LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/src/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/include/*.h)
  if(L_SHARED)
    add_library(${target} SHARED ${srcs})
  else()
    add_library(${target} STATIC ${srcs})
  endif()
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  kovar_autogen_follows_sources(${target} ${srcs})
  target_link_libraries(${target} PUBLIC ${L_LIBS} PRIVATE ${L_PRIVATE_LIBS})
  if(NOT L_LABEL)
    get_filename_component(L_LABEL ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
  file(GLOB test_helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/support/*.cpp)
  foreach(t ${tests})
    get_filename_component(tname ${t} NAME_WE)
    kovar_test(${L_LABEL}_${tname} LABEL ${L_LABEL} DB SOURCES ${t} ${test_helpers}
               LIBS ${target} kovar_testdb ${L_TEST_LIBS})
    target_include_directories(${L_LABEL}_${tname} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  endforeach()
endfunction()

# moc's timestamp does not notice a header added to a globbed target, so an
# incremental build would link without its meta-object code: when the
# target's source list changes, drop the timestamp so moc runs again.
function(kovar_autogen_follows_sources target)
  set(listfile ${CMAKE_CURRENT_BINARY_DIR}/${target}.sources)
  string(JOIN "\n" content ${ARGN})
  set(old "")
  if(EXISTS ${listfile})
    file(READ ${listfile} old)
  endif()
  if(NOT old STREQUAL content)
    file(WRITE ${listfile} "${content}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
  endif()
endfunction()

# Adds every direct subfolder that holds a CMakeLists.txt.
function(kovar_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(c ${children})
    if(IS_DIRECTORY ${c} AND EXISTS ${c}/CMakeLists.txt)
      add_subdirectory(${c})
    endif()
  endforeach()
endfunction()
