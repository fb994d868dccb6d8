# SPDX-License-Identifier: MIT
# ebook_add_test(NAME SOURCES file... LIBS lib... [ENV VAR=value...])
# A QtTest program run by CTest on the offscreen platform, with its own
# temporary home so that no test touches a real user's files.
function(ebook_add_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS;ENV" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    add_test(NAME ${name} COMMAND ${name})
    set(home ${CMAKE_BINARY_DIR}/test-home/${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;HOME=${home};XDG_CONFIG_HOME=${home}/config;XDG_DATA_HOME=${home}/data;XDG_RUNTIME_DIR=${home}/run;${T_ENV}"
        TIMEOUT 300)
endfunction()

# ebook_add_movie(NAME QRC file.qrc OUTPUT path): packs a movie file (a Qt
# binary resource) at build time; a target NAME builds it.
function(ebook_add_movie name)
    cmake_parse_arguments(M "" "QRC;OUTPUT" "" ${ARGN})
    get_filename_component(qrc ${M_QRC} ABSOLUTE)
    get_filename_component(dir ${qrc} DIRECTORY)
    file(GLOB_RECURSE inputs ${dir}/*)
    get_filename_component(outdir ${M_OUTPUT} DIRECTORY)
    add_custom_command(OUTPUT ${M_OUTPUT}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${outdir}
        COMMAND $<TARGET_FILE:Qt6::rcc> --binary --no-compress -o ${M_OUTPUT} ${qrc}
        DEPENDS ${inputs} Qt6::rcc
        VERBATIM)
    add_custom_target(${name} DEPENDS ${M_OUTPUT})
endfunction()
