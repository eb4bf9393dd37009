# SPDX-License-Identifier: GPL-3.0-or-later
# The interface's translations: translations/kivo_<language>.ts, compiled with
# lrelease at build time and carried as resources under ":/translations".
# `cmake --build BUILD --target kivo_lupdate` brings the .ts files up to date
# with the texts in the code and the forms (new texts arrive unfinished).
set(KIVO_LANGUAGES fa ar)

set(KIVO_TS_FILES "")
foreach(language IN LISTS KIVO_LANGUAGES)
    list(APPEND KIVO_TS_FILES "${CMAKE_CURRENT_SOURCE_DIR}/translations/kivo_${language}.ts")
endforeach()
set_source_files_properties(${KIVO_TS_FILES} PROPERTIES
    OUTPUT_LOCATION "${CMAKE_CURRENT_BINARY_DIR}/translations")
qt5_add_translation(KIVO_QM_FILES ${KIVO_TS_FILES})

set(KIVO_TRANSLATION_ENTRIES "")
foreach(qm IN LISTS KIVO_QM_FILES)
    get_filename_component(name "${qm}" NAME)
    string(APPEND KIVO_TRANSLATION_ENTRIES "    <file alias=\"${name}\">${qm}</file>\n")
endforeach()
set(KIVO_TRANSLATION_QRC "${CMAKE_CURRENT_BINARY_DIR}/translations/translations.qrc")
configure_file("${CMAKE_CURRENT_SOURCE_DIR}/translations/translations.qrc.in" "${KIVO_TRANSLATION_QRC}" @ONLY)

# rcc runs by hand rather than through AUTORCC, which cannot know that the
# catalogues are built first.
set(KIVO_TRANSLATION_RESOURCE "${CMAKE_CURRENT_BINARY_DIR}/translations/qrc_translations.cpp")
add_custom_command(OUTPUT "${KIVO_TRANSLATION_RESOURCE}"
    COMMAND Qt5::rcc --name kivo_translations --output "${KIVO_TRANSLATION_RESOURCE}" "${KIVO_TRANSLATION_QRC}"
    DEPENDS "${KIVO_TRANSLATION_QRC}" ${KIVO_QM_FILES}
    VERBATIM)
set_source_files_properties("${KIVO_TRANSLATION_RESOURCE}" PROPERTIES SKIP_AUTOMOC ON SKIP_AUTOUIC ON)

add_custom_target(kivo_lupdate
    COMMAND Qt5::lupdate -no-obsolete -locations none app document editing forms search -ts ${KIVO_TS_FILES}
    WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}"
    VERBATIM)
