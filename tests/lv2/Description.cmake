# The LV2 bundle's description as hosts read it:
#   - lv2_validate (sord_validate with the LV2 schemas) finds no error and no
#     warning in any of its files;
#   - lv2info (lilv, which most Linux hosts use) files it under reverbs and
#     lists the defaults and every factory preset;
#   - its minor version is the release version the build computes: even and
#     above 0, which hosts show by default;
#   - its presets keep their URIs, which hosts store in sessions: written out
#     here rather than derived, so a change of the rule that makes them fails.
cmake_minimum_required(VERSION 3.22)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/lv2)

file(GLOB description_files ${BUNDLE}/*.ttl)
execute_process(COMMAND ${LV2_VALIDATE} ${description_files}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE result)
message("${out}${err}")
if(NOT result EQUAL 0 OR "${out}${err}" MATCHES "(^|\n)(error|warning):" OR NOT "${out}${err}" MATCHES "Found 0 errors")
    message(FATAL_ERROR "lv2_validate reports errors or warnings in ${BUNDLE}")
endif()

# Only this bundle and the LV2 core bundle (for the class names), so an
# installed copy of the plug-in cannot answer instead.
file(CREATE_LINK ${BUNDLE} ${WORK}/lv2/Lumivelle.lv2 SYMBOLIC)
file(CREATE_LINK ${CORE_BUNDLE} ${WORK}/lv2/core.lv2 SYMBOLIC)
set(ENV{LV2_PATH} ${WORK}/lv2)
execute_process(COMMAND ${LV2INFO} ${URI} OUTPUT_VARIABLE info ERROR_VARIABLE err RESULT_VARIABLE result)
message("${info}${err}")
if(NOT result EQUAL 0)
    message(FATAL_ERROR "lv2info failed (${result})")
endif()
if(NOT info MATCHES "\n[ \t]*Class:[ \t]+Reverb Plugin\n")
    message(FATAL_ERROR "lv2info does not class the plug-in as a reverb")
endif()

# The labels under "Presets:", one a line, up to the blank line.
string(REGEX MATCH "\n[ \t]*Presets:[ \t]*\n(([ \t]+[^\n]+\n)*)" found "${info}")
string(STRIP "${CMAKE_MATCH_1}" listed)
string(REGEX REPLACE "[ \t]*\n[ \t]*" ";" presets "${listed}")
list(LENGTH presets count)
if(NOT count EQUAL EXPECTED_PRESETS OR NOT "Default" IN_LIST presets)
    message(FATAL_ERROR "lv2info lists ${count} presets (${presets}), expected ${EXPECTED_PRESETS} with Default")
endif()

file(READ ${BUNDLE}/dsp.ttl dsp)
string(REGEX MATCHALL "lv2:minorVersion [0-9]+ ;" minor "${dsp}")
if(NOT minor STREQUAL "lv2:minorVersion ${EXPECTED_MINOR_VERSION} ;")
    message(FATAL_ERROR "dsp.ttl says \"${minor}\", expected lv2:minorVersion ${EXPECTED_MINOR_VERSION}")
endif()
math(EXPR odd "${EXPECTED_MINOR_VERSION} % 2")
if(odd OR EXPECTED_MINOR_VERSION LESS_EQUAL 0)
    message(FATAL_ERROR "the release's minor version ${EXPECTED_MINOR_VERSION} is odd or 0")
endif()

file(READ ${BUNDLE}/manifest.ttl manifest)
foreach(preset IN ITEMS ":preset1" "/presets/small-church" "/presets/clean-meadow" "/presets/10000-guardians"
                        "/presets/dark-halls" "/presets/thank-heavens")
    string(FIND "${manifest}" "<${URI}${preset}>\n\ta pset:Preset ;" found)
    if(found EQUAL -1)
        message(FATAL_ERROR "manifest.ttl lists no preset <${URI}${preset}>")
    endif()
endforeach()
