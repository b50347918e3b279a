# Every preset of the LV2 bundle, restored by our lilv host from its label as
# a host's preset menu restores it, renders to the bit what lumivelle-render
# renders with the preset of that name from the editor's list; and "Default"
# chosen after another preset gives the defaults back.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/home)
set(ENV{HOME} ${WORK}/home)

include(${CMAKE_CURRENT_LIST_DIR}/../support/RunCommand.cmake)

execute_process(COMMAND ${LV2HOST} --list-presets ${BUNDLE} ${URI} OUTPUT_VARIABLE listed RESULT_VARIABLE result)
string(STRIP "${listed}" listed)
string(REPLACE "\n" ";" presets "${listed}")
list(LENGTH presets count)
if(NOT result EQUAL 0 OR NOT count EQUAL EXPECTED_PRESETS)
    message(FATAL_ERROR "the bundle has ${count} presets (${presets}), expected ${EXPECTED_PRESETS}")
endif()

run(${LV2HOST} --noise ${WORK}/in.wav 2 48000)
foreach(preset IN LISTS presets)
    message("preset \"${preset}\":")
    run(${LV2HOST} ${BUNDLE} ${URI} ${WORK}/in.wav ${WORK}/lv2.wav --block 256 --preset ${preset})
    run(${RENDER} ${WORK}/in.wav ${WORK}/render.wav --block 256 --tail 0 --preset ${preset})
    run(${LV2HOST} --compare ${WORK}/render.wav ${WORK}/lv2.wav 0)
endforeach()

message("preset \"Dark Halls\", then \"Default\":")
run(${LV2HOST} ${BUNDLE} ${URI} ${WORK}/in.wav ${WORK}/lv2.wav --block 256 --preset "Dark Halls" --preset Default)
run(${RENDER} ${WORK}/in.wav ${WORK}/render.wav --block 256 --tail 0)
run(${LV2HOST} --compare ${WORK}/render.wav ${WORK}/lv2.wav 0)
