# A host that shows its own controls learns every parameter's value from the
# plug-in's first block: one patch:Set per parameter, with the value in force
# (the defaults, or what the host itself has just set).
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/home)
set(ENV{HOME} ${WORK}/home)

set(ids fly dry_wet reverb_hp reverb_bandwidth reverb_predelay reverb_lift reverb_glow reverb_width
        eq_lpf_freq eq_lm_freq eq_lm_gain eq_lm_q eq_hm_freq eq_hm_gain eq_hm_q)

execute_process(COMMAND ${LV2HOST} --noise ${WORK}/in.wav 0.05 48000 RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "FAILED: no test input")
endif()

function(expect_announced label expected)
    execute_process(COMMAND ${LV2HOST} ${BUNDLE} ${URI} ${WORK}/in.wav ${WORK}/out.wav --print-announced ${ARGN}
        RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT result EQUAL 0)
        message(SEND_ERROR "FAILED (${label}): ${err}")
        return()
    endif()
    foreach(id IN LISTS ids)
        if(NOT out MATCHES "(^|\n)${id}=")
            message(SEND_ERROR "FAILED (${label}): no value announced for ${id}; announced:\n${out}")
        endif()
    endforeach()
    foreach(pair IN LISTS expected)
        if(NOT out MATCHES "(^|\n)${pair}\n")
            message(SEND_ERROR "FAILED (${label}): expected ${pair}; announced:\n${out}")
        endif()
    endforeach()
endfunction()

expect_announced("defaults" "fly=3;dry_wet=100;reverb_hp=150")
expect_announced("after the host sets two" "fly=7;dry_wet=40" --set fly=7 --set dry_wet=40)
