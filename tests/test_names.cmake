# Fails when a test's name would change from one build to the next or says nothing: a
# parameter printed as its bytes, or a parameterised case left with gtest's running number
# because its suite has no name generator.
#   cmake -DCTEST=<ctest> -DBUILD=<build folder> -P test_names.cmake
execute_process(COMMAND ${CTEST} -N --test-dir ${BUILD} OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ctest -N failed")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(bad 0)
foreach(line IN LISTS lines)
  if(line MATCHES "Test +#[0-9]+: (.*)$")
    set(name "${CMAKE_MATCH_1}")
    if(name MATCHES "byte object|GetParam|/[0-9]+$")
      message("  ${name}")
      math(EXPR bad "${bad} + 1")
    endif()
  endif()
endforeach()
if(bad GREATER 0)
  message(FATAL_ERROR "${bad} test names hold printed bytes or a bare case number: give the suite a name generator")
endif()
