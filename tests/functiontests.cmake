# SPDX-License-Identifier: GPL-3.0-or-later
# Read by ctest: adds a test for each function of a test program, as the
# program lists them (ctest knows no CMAKE_COMMAND: `cmake` is passed). A
# program not built, or that lists none, gets one failing test that says so.
function(kivo_add_function_tests name program labels cmake)
    set(environment "QT_QPA_PLATFORM=offscreen")
    set(functions "")
    if(EXISTS "${program}")
        execute_process(COMMAND "${cmake}" -E env ${environment} ASAN_OPTIONS=detect_leaks=0
                                "${program}" -functions
                        OUTPUT_VARIABLE listed ERROR_QUIET RESULT_VARIABLE failed)
        if(NOT failed)
            string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*\\(\\)" functions "${listed}")
        endif()
    endif()
    if(NOT functions)
        add_test(${name} "${cmake}" -E echo "${program} is not built or lists no test functions")
        set_tests_properties(${name} PROPERTIES WILL_FAIL TRUE)
        return()
    endif()
    foreach(function IN LISTS functions)
        string(REPLACE "()" "" function "${function}")
        add_test(${name}.${function} "${program}" ${function})
        set_tests_properties(${name}.${function} PROPERTIES ENVIRONMENT "${environment}")
        if(labels)
            set_tests_properties(${name}.${function} PROPERTIES LABELS "${labels}")
        endif()
    endforeach()
endfunction()
