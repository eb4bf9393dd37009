# SPDX-License-Identifier: GPL-3.0-or-later
# Read by cpack before it builds a package.
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_PACKAGE_CONTACT)
    message(FATAL_ERROR
        "A Debian package needs a maintainer who can be written to, and this build has none.\n"
        "Configure it with -DKIVO_AUTHOR_EMAIL=ADDRESS (and -DKIVO_AUTHOR_NAME=NAME), then build it again.")
endif()
