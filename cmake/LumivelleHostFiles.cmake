# What hosts read about the plug-in beside its binaries, written at build time
# by lumivelle-hostfiles (tools/hostfiles) from the factory preset files the
# plug-in embeds, each preset's state given by the plug-in's own processor:
# the LV2 bundle's presets and the rest of its description, and one VST3
# preset file per factory preset.

# LV2 hosts read an odd lv2:minorVersion as a development build and 0 as an
# experimental plug-in they hide by default. The plug-in's URI never changes,
# so the major version is folded into the minor one: every release gets an
# even minor version above 0, and a later release a larger one.
if(PROJECT_VERSION_MINOR GREATER_EQUAL 500)
    message(FATAL_ERROR "The LV2 version scheme (cmake/LumivelleHostFiles.cmake) holds minor versions up to 499")
endif()
math(EXPR LUMIVELLE_LV2_MINOR_VERSION "1000 * ${PROJECT_VERSION_MAJOR} + 2 * ${PROJECT_VERSION_MINOR}")
set(LUMIVELLE_LV2_VERSION ${LUMIVELLE_LV2_MINOR_VERSION}.${PROJECT_VERSION_PATCH})

file(GLOB hostfiles_sources CONFIGURE_DEPENDS tools/hostfiles/*.cpp tools/hostfiles/*.h)
add_executable(lumivelle-hostfiles ${hostfiles_sources})
target_link_libraries(lumivelle-hostfiles PRIVATE LumivelleShared)
set_target_properties(lumivelle-hostfiles PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tools)

set(LUMIVELLE_FACTORY_PRESET_FILES)
foreach(name IN LISTS LUMIVELLE_FACTORY_PRESETS)
    list(APPEND LUMIVELLE_FACTORY_PRESET_FILES "${PROJECT_SOURCE_DIR}/resources/${name}")
endforeach()

# JUCE's helper writes the bundle's description after every link, in a
# post-build step added before this one, so this one runs after it. A rebuilt
# generator relinks the plug-in, so both run again.
add_dependencies(Lumivelle_LV2 lumivelle-hostfiles)
set_property(TARGET Lumivelle_LV2 APPEND PROPERTY LINK_DEPENDS $<TARGET_FILE:lumivelle-hostfiles>)
add_custom_command(TARGET Lumivelle_LV2 POST_BUILD
    COMMAND lumivelle-hostfiles lv2 "$<TARGET_FILE_DIR:Lumivelle_LV2>" ${LUMIVELLE_LV2_VERSION}
        ${LUMIVELLE_FACTORY_PRESET_FILES}
    VERBATIM)

set(LUMIVELLE_VST3_PRESET_DIR ${PROJECT_BINARY_DIR}/vst3-presets)
add_custom_command(OUTPUT ${LUMIVELLE_VST3_PRESET_DIR}/written
    COMMAND lumivelle-hostfiles vst3 ${LUMIVELLE_VST3_PRESET_DIR} ${LUMIVELLE_FACTORY_PRESET_FILES}
    COMMAND ${CMAKE_COMMAND} -E touch ${LUMIVELLE_VST3_PRESET_DIR}/written
    DEPENDS lumivelle-hostfiles ${LUMIVELLE_FACTORY_PRESET_FILES}
    COMMENT "Writing the VST3 factory presets"
    VERBATIM)
add_custom_target(lumivelle-vst3-presets ALL DEPENDS ${LUMIVELLE_VST3_PRESET_DIR}/written)
add_dependencies(Lumivelle_VST3 lumivelle-vst3-presets)
