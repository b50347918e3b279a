# Renders the same input through the LV2 bundle in a real host and through
# lumivelle-render, with the same settings, and requires equal outputs.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/home)
set(ENV{HOME} ${WORK}/home)

include(${CMAKE_CURRENT_LIST_DIR}/../support/RunCommand.cmake)

set(settings fly=6.5 dry_wet=70 reverb_predelay=25 reverb_width=60 eq_lm_gain=4 eq_lpf_freq=5000)
set(host_sets)
set(render_sets)
foreach(s IN LISTS settings)
    list(APPEND host_sets --set ${s})
    list(APPEND render_sets --set ${s})
endforeach()

run(${LV2HOST} --noise ${WORK}/in.wav 2 48000)
run(${LV2HOST} ${BUNDLE} ${URI} ${WORK}/in.wav ${WORK}/lv2.wav --block 256 ${host_sets})
run(${RENDER} ${WORK}/in.wav ${WORK}/render.wav --block 256 --tail 0 ${render_sets})
run(${LV2HOST} --compare ${WORK}/render.wav ${WORK}/lv2.wav 1e-6)
