#!/usr/bin/python3
"""The Ardour check's pre-roll search must land on the exact pre-roll.

Each "export" here is lumivelle-render itself, run with a known pre-roll of
silence: the same audio, to the bit, that Ardour exports after that many
samples of silence (the Ardour check shows it). The search must give back
that pre-roll, so a render with it matches within the check's tolerance.
It runs without Ardour.

Usage: preroll-search-test.py --render PATH --work DIR
"""
import argparse
import importlib.util
import os
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location("ardour_check", os.path.join(HERE, "ardour-check.py"))
ardour_check = importlib.util.module_from_spec(spec)
spec.loader.exec_module(ardour_check)

# The pre-roll of VST3 sessions that the search used to miss by 47 samples;
# one halfway between two points of its coarse scan; both ends of its range.
PREROLLS = (148208, 150528, 0, ardour_check.LONGEST_PREROLL)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--render", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    render_tool = os.path.abspath(args.render)
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(os.path.join(args.work, "home"))

    audio = ardour_check.test_input()
    tail_frames = int(ardour_check.TAIL_SECONDS * ardour_check.RATE)
    failures = 0
    for true_preroll in PREROLLS:
        exported = ardour_check.render(render_tool, args.work, audio, true_preroll, tail_frames)
        found = ardour_check.find_preroll(render_tool, args.work, audio, exported, tail_frames,
                                          lambda line: print(line, flush=True))
        error = ardour_check.compare(ardour_check.render(render_tool, args.work, audio, found, tail_frames),
                                     exported)[2]
        matched = found == true_preroll and error <= ardour_check.TOLERANCE
        print("%s pre-roll %d: found %d, largest difference %.2e of peak"
              % ("PASS" if matched else "FAIL", true_preroll, found, error), flush=True)
        failures += 0 if matched else 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
