# What is installed, and the packages made of it: a zip for Windows; a .deb
# and an .rpm elsewhere, with the manual pages compressed, the changelog and
# the copyright file as Debian wants them.
set(CPACK_PACKAGE_NAME linkedlists)
set(PACKAGE_MAINTAINER "The linkedlists authors <maintainers@example.org>" CACHE STRING
    "The packages' maintainer, as Name <address>")
set(CPACK_PACKAGE_CONTACT ${PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_VENDOR "the linkedlists authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "console programs on singly linked lists of their own")
set(CPACK_PACKAGE_DESCRIPTION [[
Two small interactive console programs, each built on a singly linked list
of its own: a chain of nodes hanging from a sentinel node, with a cursor
built into the list object. linkedlist keeps a list of whole numbers and
offers a menu to enter, reverse, copy, merge, replace, search, remove and
list them; jobentry records cases of a patient name, an identifier and a
priority, and prints a Priority line for every node. Both read their
commands item by item from standard input, so that scripts can drive them,
and tell by their exit status how a session ended.]])
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

if(WIN32)
    # One folder: the programs and their manual pages as plain text.
    install(TARGETS ${PROGRAMS} RUNTIME DESTINATION .)
    find_program(GROFF groff REQUIRED)
    set(texts)
    foreach(page IN LISTS PROGRAMS)
        add_custom_command(OUTPUT ${page}.txt
            COMMAND ${CMAKE_COMMAND} -DGROFF=${GROFF} -DPAGE=${PROJECT_SOURCE_DIR}/man/${page}.1
                -DTEXT=${page}.txt -P ${PROJECT_SOURCE_DIR}/cmake/man-to-text.cmake
            DEPENDS man/${page}.1 cmake/man-to-text.cmake VERBATIM)
        install(FILES ${PROJECT_BINARY_DIR}/${page}.txt DESTINATION .)
        list(APPEND texts ${page}.txt)
    endforeach()
    add_custom_target(manual_text ALL DEPENDS ${texts})
    install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)
    set(CPACK_GENERATOR ZIP)
    include(CPack)
    return()
endif()

include(GNUInstallDirs)
install(TARGETS ${PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
set(doc ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_PACKAGE_NAME})

# The changelog: its newest entry is this version.
file(STRINGS CHANGELOG newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^${CPACK_PACKAGE_NAME} \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "CHANGELOG's newest entry should be version ${PROJECT_VERSION}: ${newest}")
endif()

# Pages and changelog compressed as Debian wants them: gzip -9n.
find_program(GZIP gzip REQUIRED)
set(compressed)
list(TRANSFORM PROGRAMS PREPEND man/ OUTPUT_VARIABLE pages)
list(TRANSFORM pages APPEND .1)
foreach(file ${pages} CHANGELOG)
    get_filename_component(name ${file} NAME)
    add_custom_command(OUTPUT ${name}.gz
        COMMAND ${CMAKE_COMMAND} -DGZIP=${GZIP} -DIN=${PROJECT_SOURCE_DIR}/${file} -DOUT=${name}.gz
            -P ${PROJECT_SOURCE_DIR}/cmake/gzip.cmake
        DEPENDS ${file} cmake/gzip.cmake VERBATIM)
    list(APPEND compressed ${PROJECT_BINARY_DIR}/${name}.gz)
endforeach()
add_custom_target(compressed ALL DEPENDS ${compressed})
list(TRANSFORM PROGRAMS PREPEND ${PROJECT_BINARY_DIR}/ OUTPUT_VARIABLE compressed_pages)
list(TRANSFORM compressed_pages APPEND .1.gz)
install(FILES ${compressed_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_BINARY_DIR}/CHANGELOG.gz DESTINATION ${doc} RENAME changelog.gz)

# The copyright file in Debian's machine-readable form, the licence in it.
file(READ LICENSE licence)
string(REGEX REPLACE "\n+$" "" licence "${licence}")
string(REGEX REPLACE "^MIT License\n\nCopyright \\(c\\) ([^\n]*)\n\n" "" terms "${licence}")
set(holder ${CMAKE_MATCH_1})
string(REPLACE "\n\n" "\n.\n" terms "${terms}")
string(REPLACE "\n" "\n " terms "${terms}")
file(WRITE ${PROJECT_BINARY_DIR}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${CPACK_PACKAGE_NAME}
Upstream-Contact: ${PACKAGE_MAINTAINER}

Files: *
Copyright: ${holder}
License: Expat
 ${terms}
")
install(FILES ${PROJECT_BINARY_DIR}/copyright DESTINATION ${doc})

set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_SUMMARY "Console programs on singly linked lists of their own")
set(CPACK_RPM_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_RPM_PACKAGE_RELEASE 1)
set(CPACK_RPM_SPEC_MORE_DEFINE "%define packager ${PACKAGE_MAINTAINER}")
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
    /usr/share/man /usr/share/man/man1 /usr/share/doc)
set(CPACK_RPM_PACKAGE_LICENSE MIT)
set(CPACK_RPM_PACKAGE_GROUP "Applications/Text")
set(CPACK_RPM_CHANGELOG_FILE ${PROJECT_BINARY_DIR}/rpm-changelog)
# The RPM changelog, made from the same entries: a heading with the date,
# the author and the version, and a line for each item.
file(STRINGS CHANGELOG lines)
set(rpm_changelog "")
foreach(line IN LISTS lines)
    if(line MATCHES "^${CPACK_PACKAGE_NAME} \\(([^)]+)\\)")
        set(version ${CMAKE_MATCH_1})
        set(items "")
    elseif(line MATCHES "^  \\* (.*)")
        string(APPEND items "\n- ${CMAKE_MATCH_1}")
    elseif(line MATCHES "^    (.*)")
        string(APPEND items " ${CMAKE_MATCH_1}")
    elseif(line MATCHES "^ -- (.+>)  ([A-Z][a-z][a-z]), ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+)")
        string(APPEND rpm_changelog "* ${CMAKE_MATCH_2} ${CMAKE_MATCH_4} ${CMAKE_MATCH_3} "
            "${CMAKE_MATCH_5} ${CMAKE_MATCH_1} - ${version}-${CPACK_RPM_PACKAGE_RELEASE}${items}\n\n")
    endif()
endforeach()
file(WRITE ${PROJECT_BINARY_DIR}/rpm-changelog "${rpm_changelog}")
include(CPack)
