# SPDX-License-Identifier: MIT
# Compiler warnings and Qt's string-conversion guards for the targets of the folders added after it.
option(EBOOK_WERROR "Treat compiler warnings as errors" ON)

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    add_compile_options(-Wall -Wextra -Wpedantic -Wshadow)
    if(EBOOK_WERROR)
        add_compile_options(-Werror)
    endif()
endif()

# No implicit const char* <-> QString conversion, no QUrl made from a bare QString: for the
# folders added between ebook_string_guards(ON) and ebook_string_guards(OFF).
set(EBOOK_STRING_GUARDS QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_URL_CAST_FROM_STRING)
macro(ebook_string_guards state)
    get_directory_property(_ebook_defs COMPILE_DEFINITIONS)
    list(REMOVE_ITEM _ebook_defs ${EBOOK_STRING_GUARDS})
    if(${state})
        list(APPEND _ebook_defs ${EBOOK_STRING_GUARDS})
    endif()
    set_directory_properties(PROPERTIES COMPILE_DEFINITIONS "${_ebook_defs}")
endmacro()
