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

# Debian package. dpkg-shlibdeps works out the library dependencies; the fonts are
# named by hand: Noto covers Arabic script, Liberation stands in for the editor's
# default font, Times New Roman.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kivo)
set(CPACK_PACKAGE_VENDOR "${KIVO_AUTHOR_NAME}")
if(KIVO_AUTHOR_EMAIL)
    set(CPACK_PACKAGE_CONTACT "${KIVO_AUTHOR_NAME} <${KIVO_AUTHOR_EMAIL}>")
else()
    set(CPACK_PACKAGE_CONTACT "${KIVO_AUTHOR_NAME}")
endif()
set(CPACK_PACKAGE_HOMEPAGE_URL "${KIVO_HOMEPAGE}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for mixed right-to-left and left-to-right plain text")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Kivo is a small, fast editor for plain UTF-8 text in which right-to-left
scripts such as Persian and Arabic are mixed with left-to-right ones. It
inserts the zero width non-joiner and the directional marks, lays out the
whole document wrapped, left-to-right or right-to-left, and finds and
replaces text regardless of case and of Arabic-script letter variants.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-core, fonts-liberation2")
include(CPack)
