# libFuzzer targets (built only with -DTARIFEX_FUZZ=ON and clang), each also run as a test for
# 15 seconds from its seed corpus under AddressSanitizer and UndefinedBehaviorSanitizer.

set(TARIFEX_FUZZ_FLAGS -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all
    -fno-omit-frame-pointer)
# For code compiled into a fuzz target's libraries: the fuzzer's coverage without its main().
set(TARIFEX_FUZZ_COVERAGE_FLAGS -fsanitize=fuzzer-no-link,address,undefined
    -fno-sanitize-recover=all -fno-omit-frame-pointer)

if(TARIFEX_FUZZ AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TARIFEX_FUZZ needs clang (configure with CMAKE_CXX_COMPILER=clang++)")
endif()

# tarifex_add_fuzzer(NAME SOURCES ... LIBS ... CORPUS DIR MAX_LEN N RSS_MB N
#                    [ARTIFACTS PREFIX] [ENVIRONMENT VAR=VALUE ...])
# CORPUS is the seed folder; libFuzzer adds what it finds to its first corpus folder, so the
# test works on a copy in the build tree. Crashing inputs land in the build tree's artifacts/.
function(tarifex_add_fuzzer name)
    cmake_parse_arguments(F "" "CORPUS;MAX_LEN;RSS_MB;ARTIFACTS" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
    add_executable(${name} ${F_SOURCES})
    target_compile_options(${name} PRIVATE ${TARIFEX_FUZZ_FLAGS})
    target_link_options(${name} PRIVATE ${TARIFEX_FUZZ_FLAGS})
    target_link_libraries(${name} PRIVATE ${F_LIBS})

    file(RELATIVE_PATH relative ${CMAKE_CURRENT_SOURCE_DIR} ${F_CORPUS})
    set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${relative})
    file(MAKE_DIRECTORY ${corpus} ${CMAKE_CURRENT_BINARY_DIR}/artifacts)
    file(COPY ${F_CORPUS}/ DESTINATION ${corpus})
    add_test(NAME ${name}
        COMMAND ${name} -max_total_time=15 -timeout=20 -rss_limit_mb=${F_RSS_MB}
                -max_len=${F_MAX_LEN}
                -artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/artifacts/${F_ARTIFACTS} ${corpus})
    set_tests_properties(${name} PROPERTIES TIMEOUT 300 LABELS fuzz)
    if(F_ENVIRONMENT)
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "${F_ENVIRONMENT}")
    endif()
endfunction()
