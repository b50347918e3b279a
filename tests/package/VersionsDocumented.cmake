# The version set in project() is the one the README installs and the one
# CHANGELOG.md describes (the build itself refuses a version the changelog
# lacks, when it writes the package's Debian changelog).
file(READ ${SOURCE_DIR}/README.md readme)
file(READ ${SOURCE_DIR}/CHANGELOG.md changelog)

foreach(expected IN ITEMS "lumivelle_${VERSION}_amd64.deb" "Version ${VERSION}")
    string(FIND "${readme}" "${expected}" found)
    if(found EQUAL -1)
        message(SEND_ERROR "README.md does not mention \"${expected}\" (project() says ${VERSION})")
    endif()
endforeach()

string(REGEX MATCH "\n## ([0-9][0-9.]*) - " newest "${changelog}")
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
    message(SEND_ERROR "CHANGELOG.md's newest entry is ${CMAKE_MATCH_1}, not ${VERSION}")
endif()
