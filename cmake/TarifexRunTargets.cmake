# Targets that build only what one run of scripts/test.sh needs, so that its second and third
# build directories skip the benchmarks, the tools no test runs and the program itself:
#   tarifex-tests  every test program of tarifex_add_test but the soak tests, with the programs
#                  they run (their add_dependencies)
#   tarifex-fuzz   every libFuzzer target (named fuzz_*, built only with TARIFEX_FUZZ)
# Call after every add_subdirectory.

function(tarifex_targets_matching dir pattern out)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    list(FILTER targets INCLUDE REGEX "${pattern}")
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir IN LISTS subdirs)
        tarifex_targets_matching(${subdir} "${pattern}" found)
        list(APPEND targets ${found})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(tarifex_add_run_targets)
    get_property(tests GLOBAL PROPERTY TARIFEX_SANITIZED_TESTS)
    add_custom_target(tarifex-tests)
    if(tests)
        add_dependencies(tarifex-tests ${tests})
    endif()
    tarifex_targets_matching(${PROJECT_SOURCE_DIR} "^fuzz_" fuzzers)
    add_custom_target(tarifex-fuzz)
    if(fuzzers)
        add_dependencies(tarifex-fuzz ${fuzzers})
    endif()
endfunction()
