# SPDX-License-Identifier: GPL-3.0-or-later
# The stock icons come from the Silk icon set (Debian: famfamfam-silk); the rest of
# the art lives in Images/. Both are listed in one resource collection.
set(KIVO_STOCK_ICONS
    page_white folder disk database_save cut page_copy page_paste
    arrow_undo arrow_redo cross information arrow_refresh page_find)
set(KIVO_OWN_ICONS sall zwnj rtl16 ltr16 wordwrap ltrdir rtldir)

foreach(icon IN LISTS KIVO_STOCK_ICONS)
    if(NOT EXISTS "${KIVO_SILK_ICON_DIR}/${icon}.png")
        message(FATAL_ERROR
            "The Silk icon ${icon}.png is not in KIVO_SILK_ICON_DIR (${KIVO_SILK_ICON_DIR}).\n"
            "On Debian or Ubuntu install the package famfamfam-silk "
            "(apt-get install famfamfam-silk); elsewhere point KIVO_SILK_ICON_DIR "
            "at a folder with the 16x16 PNG files of the Silk icon set.")
    endif()
endforeach()

set(KIVO_RESOURCE_ENTRIES
    "    <file alias=\"rad.ico\">${CMAKE_CURRENT_SOURCE_DIR}/Images/rad.ico</file>\n")
foreach(icon IN LISTS KIVO_STOCK_ICONS)
    string(APPEND KIVO_RESOURCE_ENTRIES
        "    <file alias=\"icons/${icon}.png\">${KIVO_SILK_ICON_DIR}/${icon}.png</file>\n")
endforeach()
foreach(icon IN LISTS KIVO_OWN_ICONS)
    string(APPEND KIVO_RESOURCE_ENTRIES
        "    <file alias=\"icons/${icon}.png\">${CMAKE_CURRENT_SOURCE_DIR}/Images/icons/${icon}.png</file>\n")
endforeach()

set(KIVO_RESOURCE_FILE "${CMAKE_CURRENT_BINARY_DIR}/Images/kivo.qrc")
configure_file("${CMAKE_CURRENT_SOURCE_DIR}/Images/kivo.qrc.in" "${KIVO_RESOURCE_FILE}" @ONLY)
