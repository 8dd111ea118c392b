# Shared build settings for the project's own targets.
function(stocklane_target_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor)
  if(STOCKLANE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(STOCKLANE_SANITIZE)
    # Undefined behaviour stops the program as a memory fault does, so a test
    # that meets it fails.
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-sanitize-recover=undefined
                           -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# The fuzz build (STOCKLANE_FUZZ, clang only): coverage for libFuzzer and both
# sanitizers on the libraries and the fuzz targets; a fault stops the run.
function(stocklane_fuzz_options target)
  if(STOCKLANE_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address,undefined
                           -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# stocklane_add_library(name SOURCES ... LIBS ...)
function(stocklane_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/..)
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  stocklane_target_options(${name})
  stocklane_fuzz_options(${name})
endfunction()

# stocklane_add_test(name SOURCES ... LIBS ...)
# Adds a Qt Test program to CTest. It runs headless, in a C.UTF-8 locale, with a
# fresh temporary STOCKLANE_HOME and XDG_CONFIG_HOME made by tools/run-test.sh,
# and knows where the built template databases are.
function(stocklane_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE stocklane_testsupport Qt6::Test ${ARG_LIBS})
  add_dependencies(${name} stocklane_templates stocklane-cli)
  stocklane_target_options(${name})
  add_test(NAME ${name}
           COMMAND ${PROJECT_SOURCE_DIR}/tools/run-test.sh $<TARGET_FILE:${name}>)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  stocklane_test_environment(environment)
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
                       ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${environment}")
endfunction()

# The environment of every test program: locale, templates, the command-line
# tool and, in a sanitizer build, the sanitizers' options.
function(stocklane_test_environment out)
  set(environment "LC_ALL=C.UTF-8;LANG=C.UTF-8;STOCKLANE_TEMPLATES=${STOCKLANE_BIN_DIR};STOCKLANE_CLI=$<TARGET_FILE:stocklane-cli>")
  if(STOCKLANE_SANITIZE)
    # Leaks of the libraries below Qt are suppressed by tools/lsan.supp; the
    # program's own leaks fail the test.
    list(APPEND environment
      "ASAN_OPTIONS=detect_leaks=1"
      "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tools/lsan.supp:print_suppressions=0"
      "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  endif()
  set(${out} "${environment}" PARENT_SCOPE)
endfunction()

# stocklane_add_wm_test(name TARGET test-program [ARGS ...])
# Runs a test program of stocklane_add_test once more on a virtual X display
# with a window manager (tools/run-under-wm.sh), for what only a real window
# manager shows: frames, placement, maximising. Skipped when Xvfb or the window
# manager is missing.
function(stocklane_add_wm_test name)
  cmake_parse_arguments(ARG "" "TARGET" "ARGS" ${ARGN})
  stocklane_test_environment(environment)
  add_test(NAME ${name}
           COMMAND ${PROJECT_SOURCE_DIR}/tools/run-under-wm.sh
                   ${PROJECT_SOURCE_DIR}/tools/run-test.sh $<TARGET_FILE:${ARG_TARGET}> ${ARG_ARGS})
  set_tests_properties(${name} PROPERTIES
    TIMEOUT 300
    SKIP_RETURN_CODE 77
    ENVIRONMENT "${environment}")
endfunction()
