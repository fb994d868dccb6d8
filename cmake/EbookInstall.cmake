# SPDX-License-Identifier: MIT
# Installing the book: `cmake --install build --prefix <dir>`.
#
# The program finds its files beside its executable (Help.html, the news files, Review/), so
# they are installed together into a folder of the book's own, and bin/ebook is a link to the
# executable there. Desktop entry, AppStream metainfo and icon go where desktops look for them.
include(GNUInstallDirs)

set(EBOOK_APP_ID "example.tarquel.${EBOOK_BOOK_ID}" CACHE STRING "Application id: desktop file, metainfo and icon name")
set(ebook_book_dir ${CMAKE_INSTALL_LIBDIR}/tarquel/${EBOOK_BOOK_ID})

configure_file(${CMAKE_SOURCE_DIR}/src/app/desktop/ebook.desktop.in
               ${CMAKE_BINARY_DIR}/desktop/${EBOOK_APP_ID}.desktop @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/src/app/desktop/ebook.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/desktop/${EBOOK_APP_ID}.metainfo.xml @ONLY)

if(TARGET ebook)
    target_compile_definitions(ebook PRIVATE EBOOK_APP_ID="${EBOOK_APP_ID}")

    set(bin ${CMAKE_BINARY_DIR}/bin)
    if(WIN32)
        set(ebook_book_dir ${CMAKE_INSTALL_BINDIR})
    endif()
    install(TARGETS ebook RUNTIME DESTINATION ${ebook_book_dir})
    # The audio and network module beside it, where it looks for it.
    install(TARGETS ebook-backends LIBRARY DESTINATION ${ebook_book_dir}
            RUNTIME DESTINATION ${ebook_book_dir})
    install(FILES ${bin}/Help.html ${bin}/introduction_open.html ${bin}/news.tql ${bin}/news2.tql
            DESTINATION ${ebook_book_dir})
    install(DIRECTORY ${bin}/help ${bin}/Review DESTINATION ${ebook_book_dir})

    if(NOT WIN32)
        file(RELATIVE_PATH link_target /${CMAKE_INSTALL_BINDIR} /${ebook_book_dir}/ebook)
        install(CODE "
            set(bindir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
            file(MAKE_DIRECTORY \"\${bindir}\")
            file(REMOVE \"\${bindir}/ebook\")
            file(CREATE_LINK \"${link_target}\" \"\${bindir}/ebook\" SYMBOLIC)
            message(STATUS \"Installing: \${bindir}/ebook -> ${link_target}\")")
        install(FILES ${CMAKE_BINARY_DIR}/desktop/${EBOOK_APP_ID}.desktop
                DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
        install(FILES ${CMAKE_BINARY_DIR}/desktop/${EBOOK_APP_ID}.metainfo.xml
                DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
        install(FILES ${EBOOK_BOOK_ICON} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps
                RENAME ${EBOOK_APP_ID}.png)
    endif()
endif()
