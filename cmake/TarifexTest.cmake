# tarifex_add_test(NAME SOURCES... LIBS...): one QtTest executable registered with ctest.
# Tests run with no display of their own: widgets go to the offscreen platform.
function(tarifex_add_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TARIFEX_SOURCE_DIR=${PROJECT_SOURCE_DIR};TARIFEX_FIXTURES=${PROJECT_SOURCE_DIR}/tests/fixtures/paradox"
        TIMEOUT 600)
    if(TARIFEX_SANITIZE)
        # Symbolised UBSan reports; leaks of third-party libraries we cannot free are listed.
        set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT
            "UBSAN_OPTIONS=print_stacktrace=1"
            "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/sanitizers/lsan.supp")
    endif()
    if(T_LABELS)
        set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
    endif()
    # The sanitized run builds every test program but the soak tests (see TarifexRunTargets).
    if(NOT "soak" IN_LIST T_LABELS)
        set_property(GLOBAL APPEND PROPERTY TARIFEX_SANITIZED_TESTS ${name})
    endif()
endfunction()
