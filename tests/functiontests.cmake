# SPDX-License-Identifier: GPL-3.0-or-later
# Read by ctest: adds a test for each function of a test program, as the
# program lists them (ctest knows no CMAKE_COMMAND: `cmake` is passed). A
# program not built yet gets one test that says so.
function(kivo_add_function_tests name program labels cmake)
    set(environment "QT_QPA_PLATFORM=offscreen")
    if(NOT EXISTS "${program}")
        add_test(${name} "${cmake}" -E echo "${name} is not built")
        set_tests_properties(${name} PROPERTIES WILL_FAIL TRUE)
        return()
    endif()
    execute_process(COMMAND "${cmake}" -E env ${environment} ASAN_OPTIONS=detect_leaks=0
                            "${program}" -functions
                    OUTPUT_VARIABLE listed ERROR_QUIET RESULT_VARIABLE failed)
    string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*\\(\\)" functions "${listed}")
    if(failed OR NOT functions)
        add_test(${name} "${program}" -functions)
        set_tests_properties(${name} PROPERTIES WILL_FAIL TRUE ENVIRONMENT "${environment}")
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
