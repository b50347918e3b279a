# The Debian package: the plug-ins where every Linux host scans for them, the
# standalone with its desktop entry and icon, lumivelle-render with a man
# page, the sample tone model, and the documents Debian asks for.
#
# The rules belong to the "Package" component and stay out of a plain
# `cmake --install build`, which installs into the user's home folder; CPack
# installs only this component (tools/package.sh).

set(lumivelle_package_files ${PROJECT_BINARY_DIR}/package-files)
set(lumivelle_package_contact "TOVRA SOUND <support@tovrasound.com>")

# --- Generated documents ------------------------------------------------------
# The man page of the render tool is made from its own --help, so it cannot
# fall behind the options; the Debian changelog from CHANGELOG.md, which must
# have an entry for this version.
find_program(HELP2MAN_PROGRAM help2man)
find_program(GZIP_PROGRAM gzip REQUIRED)
if(NOT HELP2MAN_PROGRAM)
    message(FATAL_ERROR "help2man is needed for the render tool's man page (tools/setup.sh installs it)")
endif()

# The release date of this version, from its CHANGELOG.md heading: the man
# pages and the AppStream release carry it.
file(STRINGS CHANGELOG.md lumivelle_release_heading REGEX "^## ${PROJECT_VERSION} - [0-9]+-[0-9]+-[0-9]+$")
if(NOT lumivelle_release_heading)
    message(FATAL_ERROR "CHANGELOG.md has no entry \"## ${PROJECT_VERSION} - YYYY-MM-DD\" for the version in project()")
endif()
string(REGEX REPLACE "^## [^ ]+ - " "" LUMIVELLE_RELEASE_DATE "${lumivelle_release_heading}")
execute_process(COMMAND date -u -d "${LUMIVELLE_RELEASE_DATE} 12:00:00" +%s
    OUTPUT_VARIABLE lumivelle_release_epoch OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)

configure_file(packaging/lumivelle.1 ${lumivelle_package_files}/lumivelle.1.in @ONLY)
configure_file(packaging/com.tovrasound.lumivelle.metainfo.xml
    ${lumivelle_package_files}/com.tovrasound.lumivelle.metainfo.xml @ONLY)

# The parameter list as the render tool prints it, for the standalone's man
# page and the manual, so neither can fall behind the parameters.
# Debian's own Python, which has the packages tools/setup.sh installs.
find_program(LUMIVELLE_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
add_custom_command(OUTPUT ${lumivelle_package_files}/parameters.txt
    COMMAND ${CMAKE_COMMAND} -E env HOME=${lumivelle_package_files}
        $<TARGET_FILE:lumivelle-render> --list-parameters > ${lumivelle_package_files}/parameters.txt
    DEPENDS lumivelle-render
    VERBATIM)

add_custom_command(OUTPUT ${lumivelle_package_files}/lumivelle.1
    COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${lumivelle_package_files}/lumivelle.1.in
        -DPARAMETERS=${lumivelle_package_files}/parameters.txt -DOUTPUT=${lumivelle_package_files}/lumivelle.1
        -P ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake
    DEPENDS ${lumivelle_package_files}/lumivelle.1.in ${lumivelle_package_files}/parameters.txt
        ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake
    VERBATIM)

# The offline manual, which the editor's "?" opens when it is installed: the
# README's sections for users, as HTML.
add_custom_command(OUTPUT ${lumivelle_package_files}/manual/index.html
    COMMAND ${LUMIVELLE_SYSTEM_PYTHON} ${PROJECT_SOURCE_DIR}/tools/manual/make_manual.py ${PROJECT_SOURCE_DIR}/README.md
        ${lumivelle_package_files}/parameters.txt ${PROJECT_VERSION} ${lumivelle_package_files}/manual
    DEPENDS ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/tools/manual/make_manual.py
        ${lumivelle_package_files}/parameters.txt
    COMMENT "Writing the offline manual from README.md"
    VERBATIM)

add_custom_command(OUTPUT ${lumivelle_package_files}/lumivelle-render.1
    COMMAND ${CMAKE_COMMAND} -E env HOME=${lumivelle_package_files} SOURCE_DATE_EPOCH=${lumivelle_release_epoch}
        ${HELP2MAN_PROGRAM} --no-info --section 1 --source "Lumivelle ${PROJECT_VERSION}"
            --name "render audio files through the Lumivelle plate reverb"
            --include ${PROJECT_SOURCE_DIR}/packaging/lumivelle-render.h2m
            --output ${lumivelle_package_files}/lumivelle-render.1
            $<TARGET_FILE:lumivelle-render>
    DEPENDS lumivelle-render ${PROJECT_SOURCE_DIR}/packaging/lumivelle-render.h2m
    COMMENT "Writing the lumivelle-render man page from its --help"
    VERBATIM)

add_custom_command(OUTPUT ${lumivelle_package_files}/changelog
    COMMAND ${CMAKE_COMMAND}
        -DCHANGELOG=${PROJECT_SOURCE_DIR}/CHANGELOG.md
        -DVERSION=${PROJECT_VERSION}
        -DPACKAGE=lumivelle
        "-DMAINTAINER=${lumivelle_package_contact}"
        -DOUTPUT=${lumivelle_package_files}/changelog
        -P ${PROJECT_SOURCE_DIR}/cmake/DebianChangelog.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/cmake/DebianChangelog.cmake
    COMMENT "Writing the Debian changelog from CHANGELOG.md"
    VERBATIM)

# Debian compresses documents with gzip -9n: no name or time stamp inside, so
# the same input gives the same bytes.
set(lumivelle_compressed_documents)
foreach(document IN ITEMS lumivelle.1 lumivelle-render.1 changelog)
    add_custom_command(OUTPUT ${lumivelle_package_files}/${document}.gz
        COMMAND ${GZIP_PROGRAM} -9nkf ${lumivelle_package_files}/${document}
        DEPENDS ${lumivelle_package_files}/${document}
        VERBATIM)
    list(APPEND lumivelle_compressed_documents ${lumivelle_package_files}/${document}.gz)
endforeach()
add_custom_target(lumivelle-package-documents ALL
    DEPENDS ${lumivelle_compressed_documents} ${lumivelle_package_files}/manual/index.html)

# Symbols resolved at load time, so the relocation tables can be read-only
# from the start (Debian's hardening asks for it of installed binaries).
foreach(packaged IN ITEMS Lumivelle_VST3 Lumivelle_LV2 Lumivelle_Standalone lumivelle-render)
    target_link_options(${packaged} PRIVATE "LINKER:-z,now")
endforeach()

# --- What the package installs --------------------------------------------------
set(lumivelle_read_only OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
set(lumivelle_executable ${lumivelle_read_only} OWNER_EXECUTE GROUP_EXECUTE WORLD_EXECUTE)

# Plug-in binaries are loaded, never run: not executable, as Debian wants.
install(DIRECTORY "$<TARGET_FILE_DIR:Lumivelle_VST3>/../../../Lumivelle.vst3"
        DESTINATION lib/vst3 COMPONENT Package EXCLUDE_FROM_ALL
        FILE_PERMISSIONS ${lumivelle_read_only} DIRECTORY_PERMISSIONS ${lumivelle_executable})
install(DIRECTORY "$<TARGET_FILE_DIR:Lumivelle_LV2>"
        DESTINATION lib/lv2 COMPONENT Package EXCLUDE_FROM_ALL
        FILE_PERMISSIONS ${lumivelle_read_only} DIRECTORY_PERMISSIONS ${lumivelle_executable})

install(PROGRAMS $<TARGET_FILE:Lumivelle_Standalone> DESTINATION bin RENAME lumivelle
        COMPONENT Package EXCLUDE_FROM_ALL)
install(PROGRAMS $<TARGET_FILE:lumivelle-render> DESTINATION bin COMPONENT Package EXCLUDE_FROM_ALL)

install(FILES packaging/lumivelle.desktop DESTINATION share/applications COMPONENT Package EXCLUDE_FROM_ALL)
install(DIRECTORY packaging/icons/hicolor DESTINATION share/icons COMPONENT Package EXCLUDE_FROM_ALL
        FILE_PERMISSIONS ${lumivelle_read_only} DIRECTORY_PERMISSIONS ${lumivelle_executable})
install(FILES ${lumivelle_package_files}/com.tovrasound.lumivelle.metainfo.xml DESTINATION share/metainfo
        COMPONENT Package EXCLUDE_FROM_ALL)
install(FILES ${lumivelle_package_files}/lumivelle.1.gz ${lumivelle_package_files}/lumivelle-render.1.gz
        DESTINATION share/man/man1 COMPONENT Package EXCLUDE_FROM_ALL)
install(FILES models/warm-tilt.tonemodel DESTINATION share/lumivelle COMPONENT Package EXCLUDE_FROM_ALL)
# Where VST3 hosts on Linux look for a plug-in's shared presets.
install(DIRECTORY ${LUMIVELLE_VST3_PRESET_DIR}/ DESTINATION "share/vst3/presets/TOVRA SOUND/Lumivelle"
        COMPONENT Package EXCLUDE_FROM_ALL FILE_PERMISSIONS ${lumivelle_read_only}
        DIRECTORY_PERMISSIONS ${lumivelle_executable} FILES_MATCHING PATTERN "*.vstpreset")
install(FILES packaging/copyright ${lumivelle_package_files}/changelog.gz
        DESTINATION share/doc/lumivelle COMPONENT Package EXCLUDE_FROM_ALL)
install(DIRECTORY ${lumivelle_package_files}/manual DESTINATION share/doc/lumivelle COMPONENT Package EXCLUDE_FROM_ALL
        FILE_PERMISSIONS ${lumivelle_read_only} DIRECTORY_PERMISSIONS ${lumivelle_executable})

# Strip what was just installed the way Debian's own tools do; the build tree
# keeps its symbols for debugging.
install(CODE "
    set(root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
    foreach(binary IN ITEMS bin/lumivelle bin/lumivelle-render)
        execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                        \"\${root}/\${binary}\" COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
    file(GLOB_RECURSE plugins \"\${root}/lib/vst3/*.so\" \"\${root}/lib/lv2/Lumivelle.lv2/*.so\")
    foreach(plugin IN LISTS plugins)
        execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                        --strip-unneeded \"\${plugin}\" COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
    " COMPONENT Package EXCLUDE_FROM_ALL)

# --- The package ------------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumivelle)
set(CPACK_PACKAGE_VENDOR "TOVRA SOUND")
set(CPACK_PACKAGE_CONTACT "${lumivelle_package_contact}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL Package)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://tovrasound.com/plugins/lumivelle")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The editor opens these at run time (so dpkg-shlibdeps cannot see them); the
# standalone reaches JACK the same way, when a JACK server is there to use.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libx11-6, libxext6, libxcursor1, libxinerama1, libxrandr2, libxrender1")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libjack-jackd2-0 | libjack0")
# What LV2 hosts' packages and plug-in collections look for.
set(CPACK_DEBIAN_PACKAGE_PROVIDES "lv2-plugin")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "stereo plate reverb plug-in (LV2, VST3, standalone)
Lumivelle is a plate reverb with pre-delay, colour, low and high cuts inside
the plate, a level-dependent tail and width, a tone model on the input and an
output equaliser, in an editor whose angel backdrop follows the decay.
.
This package holds the LV2 and VST3 plug-ins, the standalone application and
lumivelle-render, which renders audio files through the reverb offline.")
include(CPack)

# --- Tests ---------------------------------------------------------------------------
# Installs into the system: one at a time, and never beside another dpkg run
# of the test suite.
add_test(NAME Package.InstallUpgradeRemove
    COMMAND bash ${PROJECT_SOURCE_DIR}/tests/package/install-test.sh
        ${PROJECT_BINARY_DIR} ${PROJECT_VERSION} $<TARGET_FILE:lumivelle-hostcheck>)
set_tests_properties(Package.InstallUpgradeRemove PROPERTIES
    SKIP_RETURN_CODE 77 RUN_SERIAL TRUE TIMEOUT 900 LABELS package)

add_test(NAME Package.VersionsDocumented
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DVERSION=${PROJECT_VERSION}
        -P ${PROJECT_SOURCE_DIR}/tests/package/VersionsDocumented.cmake)
