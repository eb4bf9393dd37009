# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the editor together with what a Linux desktop needs to offer it (desktop
# entry, icon theme images, AppStream metainfo) and describes the Debian package
# that `cpack -G DEB` builds from that installation.
include(GNUInstallDirs)

install(TARGETS kivo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(NOT UNIX OR APPLE)
    return()
endif()

set(KIVO_SCREENSHOT_URL "" CACHE STRING
    "Web address of packaging/screenshots/kivo.png as published, for the AppStream metainfo; empty: KIVO_HOMEPAGE/screenshots/kivo.png")

# The desktop entry and the AppStream component must carry the same identifier.
set(KIVO_APP_ID "com.benthicore.Kivo")
set(KIVO_PACKAGING_DIR "${CMAKE_CURRENT_SOURCE_DIR}/packaging")

function(kivo_xml_escape out text)
    string(REPLACE "&" "&amp;" text "${text}")
    string(REPLACE "<" "&lt;" text "${text}")
    string(REPLACE ">" "&gt;" text "${text}")
    string(REPLACE "\"" "&quot;" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(kivo_screenshot_url out)
    string(REGEX REPLACE "/+$" "" homepage "${KIVO_HOMEPAGE}")
    if(KIVO_SCREENSHOT_URL)
        set(${out} "${KIVO_SCREENSHOT_URL}" PARENT_SCOPE)
    elseif(homepage)
        set(${out} "${homepage}/screenshots/kivo.png" PARENT_SCOPE)
    else()
        set(${out} "" PARENT_SCOPE)
    endif()
endfunction()

# The web part of the metainfo: a home page and a screenshot, each only where its
# address is known, since AppStream accepts nothing but web addresses for them.
function(kivo_metainfo_web_elements out)
    set(elements "")
    if(KIVO_HOMEPAGE)
        kivo_xml_escape(homepage "${KIVO_HOMEPAGE}")
        string(APPEND elements "  <url type=\"homepage\">${homepage}</url>\n")
    endif()
    kivo_screenshot_url(screenshot)
    if(screenshot)
        kivo_xml_escape(screenshot "${screenshot}")
        string(APPEND elements
            "  <screenshots>\n"
            "    <screenshot type=\"default\">\n"
            "      <caption>Persian and English text with the Find and Replace panel</caption>\n"
            "      <caption xml:lang=\"fa\">متن فارسی و انگلیسی با پنل یافتن و جایگزینی</caption>\n"
            "      <caption xml:lang=\"ar\">نص فارسي وإنجليزي مع لوحة البحث والاستبدال</caption>\n"
            "      <image>${screenshot}</image>\n"
            "    </screenshot>\n"
            "  </screenshots>\n")
    endif()
    set(${out} "${elements}" PARENT_SCOPE)
endfunction()

kivo_xml_escape(KIVO_METAINFO_DEVELOPER "${KIVO_AUTHOR_NAME}")
kivo_metainfo_web_elements(KIVO_METAINFO_WEB)
set(KIVO_METAINFO_FILE "${CMAKE_CURRENT_BINARY_DIR}/packaging/${KIVO_APP_ID}.metainfo.xml")
configure_file("${KIVO_PACKAGING_DIR}/linux/kivo.metainfo.xml.in" "${KIVO_METAINFO_FILE}" @ONLY)

install(FILES "${KIVO_PACKAGING_DIR}/linux/kivo.desktop"
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
    RENAME ${KIVO_APP_ID}.desktop)
install(FILES "${KIVO_METAINFO_FILE}" DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY "${KIVO_PACKAGING_DIR}/icons/hicolor" DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES "${KIVO_PACKAGING_DIR}/icons/kivo.svg" DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Compresses `source` into `target` the way Debian wants documentation
# compressed: at the highest level, without the file's name and time.
function(kivo_gzip source target)
    add_custom_command(OUTPUT "${target}"
        COMMAND sh -c "gzip -9nc \"$0\" >\"$1\"" "${source}" "${target}"
        DEPENDS "${source}" VERBATIM)
endfunction()

# The manual page, with the version and date of this release.
set(KIVO_MANPAGE "${CMAKE_CURRENT_BINARY_DIR}/packaging/kivo.1")
configure_file("${KIVO_PACKAGING_DIR}/linux/kivo.1.in" "${KIVO_MANPAGE}" @ONLY)
kivo_gzip("${KIVO_MANPAGE}" "${KIVO_MANPAGE}.gz")
set(KIVO_DOC_FILES "${KIVO_MANPAGE}.gz")
install(FILES "${KIVO_MANPAGE}.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The copyright file in the machine-readable format, naming the Silk icons by the
# resource paths under which the program carries them.
set(KIVO_COPYRIGHT_SOURCE "")
if(KIVO_HOMEPAGE)
    set(KIVO_COPYRIGHT_SOURCE "Source: ${KIVO_HOMEPAGE}\n")
endif()
string(SUBSTRING "${KIVO_RELEASE_DATE}" 0 4 KIVO_COPYRIGHT_YEARS)
set(KIVO_COPYRIGHT_SILK_FILES "")
foreach(icon IN LISTS KIVO_STOCK_ICONS)
    string(APPEND KIVO_COPYRIGHT_SILK_FILES "\n Images/icons/${icon}.png")
endforeach()
set(KIVO_COPYRIGHT_FILE "${CMAKE_CURRENT_BINARY_DIR}/packaging/copyright")
configure_file("${KIVO_PACKAGING_DIR}/linux/copyright.in" "${KIVO_COPYRIGHT_FILE}" @ONLY)
install(FILES "${KIVO_COPYRIGHT_FILE}" DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kivo)

# A Debian package names a maintainer who can be written to; without an address
# there is no package (cmake/PackageChecks.cmake stops cpack with the reason), and
# no Debian changelog, whose entry is signed by the maintainer. The changelog and
# the lintian overrides go into the package only (cmake/PackageStage.cmake).
set(CPACK_PACKAGE_CONTACT "")
set(CPACK_KIVO_DEBIAN_FILES "${KIVO_PACKAGING_DIR}/linux/lintian-overrides=usr/share/lintian/overrides/kivo")
if(KIVO_AUTHOR_EMAIL)
    set(CPACK_PACKAGE_CONTACT "${KIVO_AUTHOR_NAME} <${KIVO_AUTHOR_EMAIL}>")
    execute_process(COMMAND date -u -R -d "${KIVO_RELEASE_DATE} 12:00"
        OUTPUT_VARIABLE KIVO_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "GNU date cannot read the release date ${KIVO_RELEASE_DATE}")
    endif()
    set(KIVO_DEBIAN_CHANGELOG "${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.Debian")
    configure_file("${KIVO_PACKAGING_DIR}/linux/changelog.Debian.in" "${KIVO_DEBIAN_CHANGELOG}" @ONLY)
    kivo_gzip("${KIVO_DEBIAN_CHANGELOG}" "${KIVO_DEBIAN_CHANGELOG}.gz")
    list(APPEND KIVO_DOC_FILES "${KIVO_DEBIAN_CHANGELOG}.gz")
    list(APPEND CPACK_KIVO_DEBIAN_FILES "${KIVO_DEBIAN_CHANGELOG}.gz=usr/share/doc/kivo/changelog.Debian.gz")
endif()
add_custom_target(kivo_docs ALL DEPENDS ${KIVO_DOC_FILES})

# Debian package. dpkg-shlibdeps works out the library dependencies. Recommended:
# a small font covering Arabic script (or the large Noto set where it is installed
# already), Liberation in place of the editor's default font, Times New Roman, and
# the toolkit's translations of its standard dialogs and buttons.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kivo)
set(CPACK_PACKAGE_VENDOR "${KIVO_AUTHOR_NAME}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${KIVO_HOMEPAGE}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for mixed right-to-left and left-to-right plain text")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Kivo is a small, fast editor for plain text in which right-to-left scripts
such as Persian and Arabic are mixed with left-to-right ones. It inserts the
zero width non-joiner and the directional marks, lays out the whole document
wrapped, left-to-right or right-to-left, and finds and replaces text
regardless of case and of Arabic-script letter variants.
.
It reads UTF-8, and the Windows-1256 encoding of older Persian and Arabic
files, which it saves back in that encoding unless the user saves the file as
UTF-8. A bar above the text says why a file could not be read. Large files
open at once and load in the background.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
# The program uses the toolkit's private text engine, whose layout changes from
# one Qt release to the next: shlibdeps makes the package depend on the very
# release it was built on (qtbase-abi-*), from Debian's symbol files.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "fonts-sil-scheherazade | fonts-noto-core, fonts-liberation2, qttranslations5-l10n, hunspell-en-us, myspell-fa, hunspell-ar")
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_SOURCE_DIR}/cmake/PackageChecks.cmake")
set(CPACK_KIVO_STRIP "${CMAKE_STRIP}")
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_SOURCE_DIR}/cmake/PackageStage.cmake")
include(CPack)
