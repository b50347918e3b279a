# A host may send any float through patch:Set. For every parameter, a NaN
# for one block is ignored (the output is that of a host that never sent
# it) and an infinity leaves the output finite; the block after carries on.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/home)
set(ENV{HOME} ${WORK}/home)

set(ids fly dry_wet reverb_hp reverb_bandwidth reverb_predelay reverb_lift reverb_glow reverb_width
        eq_lpf_freq eq_lm_freq eq_lm_gain eq_lm_q eq_hm_freq eq_hm_gain eq_hm_q)

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT result EQUAL 0)
        message(SEND_ERROR "FAILED (${result}): ${ARGN}\n${out}${err}")
    endif()
endfunction()

run(${LV2HOST} --noise ${WORK}/in.wav 0.2 48000)
run(${LV2HOST} ${BUNDLE} ${URI} ${WORK}/in.wav ${WORK}/clean.wav --block 256)
foreach(id IN LISTS ids)
    run(${LV2HOST} ${BUNDLE} ${URI} ${WORK}/in.wav ${WORK}/nan.wav --block 256 --set-at 4 ${id}=nan)
    run(${LV2HOST} --compare ${WORK}/clean.wav ${WORK}/nan.wav 0)
    foreach(value inf -inf)
        run(${LV2HOST} ${BUNDLE} ${URI} ${WORK}/in.wav ${WORK}/inf.wav --block 256 --set-at 4 ${id}=${value})
        run(${LV2HOST} --finite ${WORK}/inf.wav)
    endforeach()
endforeach()
