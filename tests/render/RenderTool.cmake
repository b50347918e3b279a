# The render tool's command line: every bad input gets a clear message and a
# non-zero exit, and a failed render leaves an existing output file intact.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/home)
set(ENV{HOME} ${WORK}/home)

set(failures 0)

# expect(<name> <exit: zero|nonzero> <regex on stderr+stdout> <args...>)
function(expect name exit_kind pattern)
    execute_process(COMMAND ${RENDER} ${ARGN} WORKING_DIRECTORY ${WORK}
        RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
    set(text "${out}${err}")
    set(ok TRUE)
    if(exit_kind STREQUAL "zero" AND NOT result EQUAL 0)
        set(ok FALSE)
    elseif(exit_kind STREQUAL "nonzero" AND result EQUAL 0)
        set(ok FALSE)
    endif()
    if(NOT text MATCHES "${pattern}")
        set(ok FALSE)
    endif()
    if(ok)
        message(STATUS "ok: ${name}")
    else()
        message(SEND_ERROR "FAILED: ${name} (exit ${result})\n${text}")
    endif()
endfunction()

# expect_quiet(<name> <args...>): succeeds and writes nothing to stderr.
function(expect_quiet name)
    execute_process(COMMAND ${RENDER} ${ARGN} WORKING_DIRECTORY ${WORK}
        RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(result EQUAL 0 AND err STREQUAL "")
        message(STATUS "ok: ${name}")
    else()
        message(SEND_ERROR "FAILED: ${name} (exit ${result})\n${out}${err}")
    endif()
endfunction()

# expect_within_file_limit(<name> <KiB> <regex> <args...>): as expect, with
# the tool's files limited in size as a nearly full disk would limit them.
function(expect_within_file_limit name kib pattern)
    execute_process(COMMAND bash -c "ulimit -f ${kib} && exec \"\$0\" \"\$@\"" ${RENDER} ${ARGN}
        WORKING_DIRECTORY ${WORK} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT result EQUAL 0 AND "${out}${err}" MATCHES "${pattern}")
        message(STATUS "ok: ${name}")
    else()
        message(SEND_ERROR "FAILED: ${name} (exit ${result})\n${out}${err}")
    endif()
endfunction()

file(WRITE ${WORK}/not-audio.wav "this is not a wav file")
file(WRITE ${WORK}/bad.tonemodel "{\"version\": \"0.9.0\", \"architecture\": \"Linear\"}")
file(WRITE ${WORK}/other-root.xml "<?xml version=\"1.0\"?><SOMETHING/>")
file(WRITE ${WORK}/keep.wav "precious")

expect(demo zero "wrote .*demo.wav.*peak" --demo demo.wav --tail 1)
expect(render-a-file zero "wrote .*out.wav" demo.wav out.wav --set fly=2 --block 100 --tail 0.5)
expect(out-of-range-is-clamped zero "warning: fly=99 is outside 0.3..12, using 12" demo.wav clamp.wav --set fly=99 --tail 0)
expect_quiet(range-ends-are-in-range demo.wav edge.wav --set fly=0.3 --set eq_lm_q=0.1 --set dry_wet=100 --tail 0)
expect(state-file zero "wrote" demo.wav state.wav --state ${SOURCE_DIR}/resources/Dark\ Halls.xml --tail 0)
expect(model-file zero "wrote" demo.wav model.wav --model ${SOURCE_DIR}/models/warm-tilt.tonemodel --tail 0)

file(MAKE_DIRECTORY "${WORK}/home/.config/Lumivelle/Presets")
file(COPY_FILE "${SOURCE_DIR}/resources/small church.xml" "${WORK}/home/.config/Lumivelle/Presets/my verb.xml")
expect(list-presets zero "  1  DEFAULT\n.*  6  THANK HEAVENS\n  7  MY VERB  \\(" --list-presets)
expect(factory-preset zero "wrote" demo.wav preset.wav --preset "dark halls" --tail 0)
expect(user-preset-by-name zero "wrote" demo.wav preset.wav --preset "My Verb" --tail 0)
expect(preset-file zero "wrote" demo.wav preset.wav --preset "${SOURCE_DIR}/resources/thank heavens.xml" --tail 0)
expect(unknown-preset nonzero "no preset named \"hall\" and no such file; presets: DEFAULT, SMALL CHURCH" demo.wav out2.wav --preset hall)
expect(preset-other-root nonzero "preset file is not a Lumivelle state" demo.wav out2.wav --preset other-root.xml)

expect(missing-input nonzero "input file not found" nowhere.wav out2.wav)
expect(directory-input nonzero "is a directory" home out2.wav)
expect(not-audio nonzero "unsupported or corrupt audio file" not-audio.wav out2.wav)
expect(unknown-parameter nonzero "unknown parameter \"flyy\"; valid IDs: fly, dry_wet" demo.wav out2.wav --set flyy=2)
expect(malformed-value nonzero "malformed value for fly" demo.wav out2.wav --set fly=fast)
expect(setting-without-value nonzero "--set expects ID=VALUE" demo.wav out2.wav --set fly)
expect(output-is-input nonzero "output file is the input file" demo.wav demo.wav)
expect(output-is-a-folder nonzero "output: .*/home is a folder, not a regular file" demo.wav home)
expect(bad-block nonzero "--block expects a whole number" demo.wav out2.wav --block 0)
expect(bad-tail nonzero "--tail expects seconds" demo.wav out2.wav --tail -1)
expect(unknown-option nonzero "unknown option --wet" demo.wav out2.wav --wet)
expect(missing-output nonzero "need an input file and an output file" demo.wav)
expect(bad-model nonzero "cannot load model .*unsupported version 0.9.0" demo.wav out2.wav --model bad.tonemodel)
expect(state-other-root nonzero "root element is <SOMETHING>" demo.wav out2.wav --state other-root.xml)
expect(failed-render-keeps-file nonzero "unknown parameter" demo.wav keep.wav --set nope=1)

# Files from outside go through the plug-in's guarded readers: refused with
# the reason, never hung or crashed on.
file(WRITE ${WORK}/instruction.xml "<LUMIVELLE_STATE><?x?>B")
string(REPEAT "<a>" 100000 deep_tags)
file(WRITE ${WORK}/deep.xml "<LUMIVELLE_STATE>${deep_tags}</LUMIVELLE_STATE>")
string(ASCII 239 187 191 byte_order_mark)
file(WRITE ${WORK}/bom.xml "${byte_order_mark}<LUMIVELLE_STATE><PARAM id=\"fly\" value=\"5\"/></LUMIVELLE_STATE>")
string(REPEAT "[" 300000 deep_json)
file(WRITE ${WORK}/deep.tonemodel "${deep_json}")
expect(state-with-instruction nonzero "state file is refused \\(it holds a processing instruction\\)" demo.wav out2.wav --state instruction.xml)
expect(deep-state nonzero "nest deeper than 64 levels" demo.wav out2.wav --state deep.xml)
expect(deep-preset-file nonzero "preset file is refused \\(its elements nest deeper than 64 levels\\)" demo.wav out2.wav --preset deep.xml)
expect(marked-preset-file zero "wrote" demo.wav bom.wav --preset bom.xml --tail 0)
expect(deep-model nonzero "Model file nests deeper than 64 levels" demo.wav out2.wav --model deep.tonemodel)
expect(summary-counts-non-finite zero "0 non-finite samples" demo.wav sum.wav --tail 0)

# Float input at the edge of the range overflows the chain: the processor
# silences those blocks, and the tool says so and fails. 0.1 s of 32-bit
# float stereo at 48 kHz, every sample the largest float.
execute_process(COMMAND bash -c "printf 'RIFF\\x24\\x96\\0\\0WAVEfmt \\x10\\0\\0\\0\\x03\\0\\x02\\0\\x80\\xbb\\0\\0\\0\\xdc\\x05\\0\\x08\\0\\x20\\0data\\0\\x96\\0\\0'; for i in $(seq 9600); do printf '\\xff\\xff\\x7f\\x7f'; done"
    OUTPUT_FILE ${WORK}/edge.wav)
expect(guard-silenced-blocks nonzero "[0-9]+ blocks silenced by the output guard\n.*the output guard silenced [0-9]+ of [0-9]+ blocks" edge.wav edge-out.wav --tail 0)

# --measure and --plot
expect(measure zero "band +EDT s +T20 s +r T20 +T30 s.*\n1 kHz +[0-9]+\\.[0-9][0-9] +[0-9]+\\.[0-9][0-9] +-0\\.9[0-9]+ +[0-9]+\\.[0-9][0-9]" --measure --set fly=1)
expect(measure-json zero "\"t30_s\": [0-9]" --measure --json --set fly=1)
expect(measure-dry zero "broadband +- +- +- +- +- +-\n.*nothing decays" --measure --set dry_wet=0)
expect(measure-cut zero "broadband +- +- +- +- +- +[0-9.]+\n.*T30 broadband: the response falls only [0-9.]+ dB from its peak before it ends" --measure --tail 0.3)
expect(json-without-measure nonzero "--json goes with --measure" demo.wav out2.wav --json)
expect(measure-with-files nonzero "--measure takes no audio files" --measure demo.wav out2.wav)
expect(plot-measure zero "wrote .*measure.png" --measure --plot measure.png --set fly=1)
expect(plot-render zero "wrote .*render.png" demo.wav plotted.wav --plot render.png --tail 0.5)
expect(plot-into-a-file nonzero "--plot: no such folder" --measure --plot keep.wav/plot.png)
expect(plot-is-a-directory nonzero "--plot: .*/home is a folder, not a regular file" --measure --plot home)
expect(plot-cannot-write nonzero "--plot: cannot write /proc/version" --measure --plot /proc/version --set fly=0.3)
file(WRITE ${WORK}/keep.png "precious")
expect(failed-measure-keeps-plot nonzero "unknown parameter" --measure --plot keep.png --set nope=1)
file(READ ${WORK}/keep.png kept)
if(NOT kept STREQUAL "precious")
    message(SEND_ERROR "FAILED: an existing picture was changed by a failed measurement")
endif()
file(READ ${WORK}/measure.png signature LIMIT 4 HEX)
if(NOT signature STREQUAL "89504e47")
    message(SEND_ERROR "FAILED: --plot did not write a PNG")
endif()

# HOME names the folder of the model and the presets: without it (JUCE would
# fall back to the account's home) or when it is no folder, the tool says so.
expect(version zero "^lumivelle-render [0-9]+\\.[0-9]+\\.[0-9]+\n$" --version)
set(ENV{HOME} "")
expect(no-home nonzero "HOME is not set" --demo nohome.wav)
set(ENV{HOME} ${WORK}/keep.wav)
expect(home-not-a-folder nonzero "HOME \\(.*keep.wav\\) is not a folder" --demo nohome.wav)
set(ENV{HOME} ${WORK}/home)

file(READ ${WORK}/keep.wav kept)
if(NOT kept STREQUAL "precious")
    message(SEND_ERROR "FAILED: an existing output file was changed by a failed render")
endif()
if(EXISTS ${WORK}/out2.wav)
    message(SEND_ERROR "FAILED: a failed render left an output file behind")
endif()

# Editor snapshots: --scale paints as a dense screen does, in physical pixels.
# Building the editor makes JUCE open an X display (":0.0" when DISPLAY is
# unset), and a concurrent test's private Xvfb may sit there and vanish
# mid-run; snapshots need none, so DISPLAY names one that cannot exist.
set(ENV{DISPLAY} ":none")
expect(snapshot-at-double-scale zero "wrote .*scaled.png: 1680 x 1234" --snapshot scaled.png --width 840 --scale 2)
expect(snapshot-bad-scale nonzero "--scale expects a number from 1 to 3, got \"4\"" --snapshot bad.png --scale 4)

# Outputs: only a regular file is replaced, never one the tool reads, and
# files are told apart by identity, not by spelling.
execute_process(COMMAND mkfifo ${WORK}/fifo.wav)
file(MAKE_DIRECTORY ${WORK}/takes)
file(COPY_FILE ${WORK}/demo.wav ${WORK}/takes/same.wav)
file(CREATE_LINK takes ${WORK}/takeslink SYMBOLIC)
file(CREATE_LINK demo.wav ${WORK}/demo-link.wav SYMBOLIC)
file(WRITE ${WORK}/keep.xml "<LUMIVELLE_STATE><PARAM id=\"fly\" value=\"5\"/></LUMIVELLE_STATE>")
expect(input-is-a-fifo nonzero "input is not a regular file \\(a pipe or a device\\?\\); save the audio to a file first" fifo.wav out2.wav)
expect(output-is-a-fifo nonzero "output: .*fifo.wav is a FIFO \\(named pipe\\), not a regular file" demo.wav fifo.wav)
expect(input-through-linked-folder nonzero "output file is the input file" takes/same.wav takeslink/same.wav)
expect(output-links-to-input nonzero "output file is the input file" demo.wav demo-link.wav)
expect(plot-is-input nonzero "--plot file is the input file" demo.wav out2.wav --plot demo.wav)
expect(plot-is-output nonzero "--plot file is the output file" demo.wav out2.wav --plot ./out2.wav)
expect(snapshot-is-state nonzero "--snapshot file is the --state file" --snapshot keep.xml --state keep.xml)
file(WRITE ${WORK}/linked-render.wav "old")
file(CREATE_LINK linked-render.wav ${WORK}/render-link.wav SYMBOLIC)
expect(output-through-link zero "wrote .*render-link.wav" demo.wav render-link.wav --tail 0)
file(READ ${WORK}/linked-render.wav signature LIMIT 4 HEX)
if(NOT IS_SYMLINK ${WORK}/render-link.wav OR NOT signature STREQUAL "52494646")
    message(SEND_ERROR "FAILED: a render through a link did not write the link's target")
endif()

# A disk that fills up mid-write: reported, the existing file kept, no
# temporary file left.
expect_within_file_limit(render-disk-full 64 "cannot write .*keep.wav: File too large; nothing was changed" demo.wav keep.wav --tail 0)
expect_within_file_limit(plot-disk-full 16 "--plot: cannot write .*keep.png: File too large" --measure --plot keep.png)
expect_within_file_limit(snapshot-disk-full 16 "--snapshot: cannot write .*keep.png: File too large" --snapshot keep.png)
file(GLOB leftovers ${WORK}/.lumivelle-*)
if(leftovers)
    message(SEND_ERROR "FAILED: a failed write left a temporary file: ${leftovers}")
endif()
function(expect_kept file pattern message)
    file(READ ${WORK}/${file} kept)
    if(NOT kept MATCHES "${pattern}")
        message(SEND_ERROR "FAILED: ${message}")
    endif()
endfunction()
expect_kept(keep.xml "^<LUMIVELLE_STATE>" "--snapshot replaced the state file it read")
expect_kept(keep.png "^precious$" "a failed picture write changed the existing file")
expect_kept(keep.wav "^precious$" "an existing output file was changed by a failed write")
