# The resources compiled into the plug-in, in the order of the BinaryData
# name table: the backdrop paintings, then the factory presets. The preset
# store lists every embedded .xml file in this order, under its file name in
# capitals: adding a factory preset is adding its file here and in resources/.
set(LUMIVELLE_PAINTINGS angels3.jpg angels4.jpg angels5.jpg angels6.jpg)
set(LUMIVELLE_FACTORY_PRESETS
    "small church.xml" "clean meadow.xml" "10000 Guardians.xml" "Dark Halls.xml" "thank heavens.xml")
set(LUMIVELLE_RESOURCE_FILES ${LUMIVELLE_PAINTINGS} ${LUMIVELLE_FACTORY_PRESETS})
list(LENGTH LUMIVELLE_FACTORY_PRESETS LUMIVELLE_FACTORY_PRESET_COUNT)

set(lumivelle_resources)
foreach(name IN LISTS LUMIVELLE_RESOURCE_FILES)
    if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/resources/${name}")
        list(APPEND lumivelle_resources "${CMAKE_CURRENT_SOURCE_DIR}/resources/${name}")
    else()
        message(WARNING "Resource missing, not embedded: resources/${name}")
    endif()
endforeach()
if(NOT lumivelle_resources)
    message(FATAL_ERROR "No resources found in resources/")
endif()

juce_add_binary_data(LumivelleBinaryData SOURCES ${lumivelle_resources})
set_target_properties(LumivelleBinaryData PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)

# JUCE's generator only depends on its file list; make edits to a resource
# regenerate the arrays too.
set(lumivelle_binary_dir "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_LumivelleBinaryData/JuceLibraryCode")
add_custom_command(OUTPUT "${lumivelle_binary_dir}/BinaryData.h" APPEND
    DEPENDS ${lumivelle_resources})
