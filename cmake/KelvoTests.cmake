# How the test folders register their GoogleTest programs with CTest.
#
#   kelvo_discover_tests(target [QT] [TIMEOUT seconds] [PREFIX text])
#
# Every test runs in China time (trading days are local days). PREFIX goes in
# front of every test's name, for a family that is run by name. QT marks a program
# that opens Qt windows: it runs on the offscreen platform, and LeakSanitizer
# skips what Qt keeps until the process ends and unwinds slowly enough to match
# those suppressions.
#
# gtest_discover_tests writes its PROPERTIES into the discovered tests' script
# element by element, so a list value (several variables) would be taken as
# property and value pairs: only the first variable would arrive. The
# environment is therefore set by a script of ours that CTest reads after the
# discovered tests, over their list.

set(KELVO_TEST_TIME_ZONE "TZ=Asia/Shanghai")
set(KELVO_QT_LEAK_OPTIONS
    "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/platform/ui/desktop/lsan-qt.supp:fast_unwind_on_malloc=0")

# The environment of a Qt program's tests, for tests added with add_test.
set(KELVO_QT_TEST_ENVIRONMENT "${KELVO_TEST_TIME_ZONE}" QT_QPA_PLATFORM=offscreen "${KELVO_QT_LEAK_OPTIONS}")

function(kelvo_discover_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "QT" "TIMEOUT;PREFIX" "")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "kelvo_discover_tests: unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 120)
  endif()
  if(arg_QT)
    set(environment ${KELVO_QT_TEST_ENVIRONMENT})
  else()
    set(environment "${KELVO_TEST_TIME_ZONE}")
  endif()

  set(prefix "")
  if(arg_PREFIX)
    set(prefix TEST_PREFIX "${arg_PREFIX}")
  endif()

  set(list_variable "${target}_TESTS")
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 TEST_LIST ${list_variable} ${prefix}
                       PROPERTIES TIMEOUT ${arg_TIMEOUT})
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}_environment.cmake")
  file(WRITE "${script}"
       "if(${list_variable})\n"
       "  set_tests_properties(\${${list_variable}} PROPERTIES ENVIRONMENT [==[${environment}]==])\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()
