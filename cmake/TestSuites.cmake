# CTest runs each GoogleTest suite of a test program as one test, `<program>.<Suite>` running
# `Suite.*`, listed from the program when CTest starts. Starting a program that links the image
# library and the toolkit takes about a tenth of a second (a third under the sanitizers), more
# than most tests take: a process a suite instead of a process a test halves the sanitizer pass's
# processor time. Every test still runs, and a failure's output names the test.
function(ostrel_add_test_suites target working_directory)
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
  set(tests_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(program [==[$<TARGET_FILE:${target}>]==])
set(tests_file [==[${tests_file}]==])
if(NOT EXISTS \"\${tests_file}\" OR \"\${program}\" IS_NEWER_THAN \"\${tests_file}\")
  execute_process(
    COMMAND [==[${CMAKE_COMMAND}]==] -E env QT_QPA_PLATFORM=offscreen \"\${program}\" --gtest_list_tests
    WORKING_DIRECTORY [==[${working_directory}]==]
    OUTPUT_VARIABLE listing RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR \"\${program} --gtest_list_tests failed (\${result}):\\n\${listing}\")
  endif()
  string(REPLACE \";\" \"\\\\;\" listing \"\${listing}\")
  string(REPLACE \"\\n\" \";\" lines \"\${listing}\")
  set(content \"\")
  foreach(line IN LISTS lines)
    # Suites start at the line's start and end in a dot; a typed suite's comment follows it.
    if(line MATCHES \"^([^ #][^ ]*)\\\\.\")
      set(suite \"\${CMAKE_MATCH_1}\")
      string(APPEND content
        \"add_test([==[${target}.\${suite}]==] [==[\${program}]==] [==[--gtest_filter=\${suite}.*]==])\\n\"
        \"set_tests_properties([==[${target}.\${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${working_directory}]==] ENVIRONMENT QT_QPA_PLATFORM=offscreen)\\n\")
    endif()
  endforeach()
  file(WRITE \"\${tests_file}\" \"\${content}\")
endif()
include(\"\${tests_file}\")
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
