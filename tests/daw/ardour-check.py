#!/usr/bin/python3
"""Lumivelle inside a real DAW: Debian's Ardour 7, headless.

For each plug-in format asked for, a session is made with Ardour's Lua
session tool and its dummy audio backend: a stereo track playing a short
file, Lumivelle inserted on it, Fly and Mix set. "LV2-PRESET" makes the
same session with the LV2 once for each preset of its bundle, set by
loading that preset from Ardour's own preset list instead. The session is
saved, reopened and exported. Then

  - the plug-in's own saved state, after the reopening, must hold the values
    that were set, or every value of the preset (Ardour keeps no copy of LV2
    parameters set by message);
  - the export must match lumivelle-render of the same file with the same
    settings (or preset), within 1e-4 of its peak (for the preset, to the
    bit), once aligned by cross-correlation and
    once the render has run the same silent pre-roll Ardour gives the plug-in
    before an export starts (its plate modulation has moved on by then; the
    pre-roll is searched for, see find_preroll); any gain on Ardour's way to
    the file is measured and reported.

Ardour's export crashes now and then, with or without this plug-in in the
session; each export runs in its own process and is retried up to six
times, and every crash is reported.

Usage: ardour-check.py --render PATH --work DIR [--lv2-path DIRS] [--vst3 BUNDLE]
                       [--formats LV2,VST3,LV2-PRESET]
Exit status: 0 all asked formats passed, 1 a check failed, 77 Ardour missing.
"""
import argparse
import base64
import os
import re
import shutil
import struct
import subprocess
import sys
import time
import uuid
import xml.etree.ElementTree as ET

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
LV2_URI = "https://tovrasound.com/plugins/lumivelle"
RATE = 48000
FLY = 6.5
MIX = 70.0
FLY_AND_MIX = ("--set", "fly=%g" % FLY, "--set", "dry_wet=%g" % MIX)
INPUT_SECONDS = 1.0
TAIL_SECONDS = 2.0
TOLERANCE = 1e-4  # of the render's peak
# Ardour's export step crashed in 9 of 30 runs on a session without this
# plug-in, on a busy machine: six tries leave about one chance in a thousand
# that a format fails on Ardour's account.
EXPORT_TRIES = 6
# Ardour runs the plug-in on silence from the moment the session opens until
# the export starts: about 3 s here (and not bounded by the wall time: the
# dummy backend can run ahead of the clock).
LONGEST_PREROLL = 8 * RATE
# Samples either side of the refined pre-roll tried one by one, should it not
# match yet.
FINAL_SCAN = 16

ARDOUR_LUA = shutil.which("ardour7-lua")
VST3_SCANNER = "/usr/lib/ardour7/ardour-vst3-scanner"


# --- WAV files ----------------------------------------------------------------

def write_float_wav(path, samples):
    """samples: frames x channels, float32."""
    data = np.ascontiguousarray(samples, dtype="<f4")
    channels = data.shape[1]
    fmt = struct.pack("<HHIIHH", 3, channels, RATE, RATE * channels * 4, channels * 4, 32)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + data.nbytes) + b"WAVE")
        f.write(b"fmt " + struct.pack("<I", len(fmt)) + fmt)
        f.write(b"data" + struct.pack("<I", data.nbytes) + data.tobytes())


def read_float_wav(path):
    """Reads a 32-bit float WAV (plain or broadcast): frames x channels."""
    with open(path, "rb") as f:
        raw = f.read()
    if raw[:4] != b"RIFF" or raw[8:12] != b"WAVE":
        raise ValueError("%s is not a WAV file" % path)
    position, fmt, data = 12, None, None
    while position + 8 <= len(raw):
        chunk, size = raw[position:position + 4], struct.unpack("<I", raw[position + 4:position + 8])[0]
        body = raw[position + 8:position + 8 + size]
        if chunk == b"fmt ":
            fmt = struct.unpack("<HHIIHH", body[:16])
        elif chunk == b"data":
            data = body
        position += 8 + size + (size & 1)
    if fmt is None or data is None or fmt[0] not in (3, 0xFFFE) or fmt[5] != 32:
        raise ValueError("%s is not 32-bit float audio" % path)
    return np.frombuffer(data, dtype="<f4").reshape(-1, fmt[1]).astype(np.float64)


def test_input():
    """Half a second of decaying stereo noise with a click in each channel,
    then silence: broadband, so a misalignment cannot hide."""
    rng = np.random.default_rng(17)
    frames = int(INPUT_SECONDS * RATE)
    burst = int(0.5 * RATE)
    audio = np.zeros((frames, 2), np.float32)
    envelope = np.exp(-np.arange(burst) / (0.12 * RATE))
    audio[:burst] = (rng.standard_normal((burst, 2)) * 0.25 * envelope[:, None]).astype(np.float32)
    audio[int(0.6 * RATE), 0] = 0.8
    audio[int(0.7 * RATE), 1] = -0.8
    return audio


# --- Ardour -----------------------------------------------------------------------

class PrivateDisplay:
    """An X server only Ardour sees. The plug-in's framework connects to a
    display even in a headless host, and without DISPLAY it tries :0, which
    on a shared machine may be anyone's (or vanish mid-run)."""

    def __enter__(self):
        self.server = None
        self.name = ":65535"  # no server: the plug-in runs without a display
        if shutil.which("Xvfb") is None:
            return self
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp",
                                        "-screen", "0", "640x480x24"], pass_fds=(write_end,),
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as numbers:
            number = numbers.readline().strip()
        if number:
            self.name = ":" + number
        return self

    def __exit__(self, *exception):
        if self.server is not None:
            self.server.terminate()
            self.server.wait()


class Ardour:
    def __init__(self, work, lv2_path, display):
        self.home = os.path.join(work, "home")
        os.makedirs(self.home, exist_ok=True)
        self.environment = dict(os.environ, HOME=self.home, LV2_PATH=lv2_path, DISPLAY=display)
        self.environment.pop("XDG_CONFIG_HOME", None)
        self.environment.pop("XDG_CACHE_HOME", None)
        self.export_preset = self.install_export_preset()

    def install_export_preset(self):
        """A 32-bit float WAV at the session rate, no normalising, no dither."""
        folder = os.path.join(self.home, ".config", "ardour7", "export")
        os.makedirs(folder, exist_ok=True)
        format_id, preset_id = str(uuid.uuid5(uuid.NAMESPACE_URL, "lumivelle-format")), \
            str(uuid.uuid5(uuid.NAMESPACE_URL, "lumivelle-preset"))
        with open(os.path.join(folder, "lumivelle-float.format"), "w") as f:
            f.write("""<?xml version="1.0" encoding="UTF-8"?>
<ExportFormatSpecification name="Lumivelle float" id="%s" with-cue="false" with-toc="false" with-mp4chaps="false" command="" analyse="false" soundcloud-upload="false">
  <Encoding id="F_WAV" type="T_Sndfile" extension="wav" name="WAV" has-sample-format="true" channel-limit="256"/>
  <SampleRate rate="1"/>
  <SRCQuality quality="SRC_SincBest"/>
  <EncodingOptions>
    <Option name="sample-format" value="SF_Float"/>
    <Option name="dithering" value="D_None"/>
    <Option name="tag-metadata" value="false"/>
    <Option name="tag-support" value="false"/>
    <Option name="broadcast-info" value="false"/>
  </EncodingOptions>
  <Processing>
    <Normalize enabled="false" loudness="no" dbfs="0" lufs="-23" dbtp="-1"/>
    <Silence>
      <Start><Trim enabled="false"/><Add enabled="false"><Duration format="Timecode" hours="0" minutes="0" seconds="0" frames="0"/></Add></Start>
      <End><Trim enabled="false"/><Add enabled="false"><Duration format="Timecode" hours="0" minutes="0" seconds="0" frames="0"/></Add></End>
    </Silence>
  </Processing>
</ExportFormatSpecification>
""" % format_id)
        with open(os.path.join(folder, "lumivelle-float.preset"), "w") as f:
            f.write("""<?xml version="1.0" encoding="UTF-8"?>
<ExportPreset id="%s" name="Lumivelle float">
  <ExportFormat id="%s"/>
  <ExportFilename>
    <Folder relative="1" path="export"/>
    <Field name="label" enabled="1"/>
    <Field name="session" enabled="0"/>
    <Field name="snapshot" enabled="0"/>
    <Field name="timespan" enabled="0"/>
    <Field name="revision" enabled="0"/>
    <Field name="time" enabled="0" value="T_None"/>
    <Field name="date" enabled="0" value="D_None"/>
  </ExportFilename>
</ExportPreset>
""" % (preset_id, format_id))
        return preset_id

    def scan_vst3(self, bundle):
        """Ardour 7.3 looks for VST3 in ~/.vst3 and the system folders, and its
        headless tool reads only the scanner's cache."""
        if not bundle.startswith("/usr/lib/vst3/"):
            target = os.path.join(self.home, ".vst3", os.path.basename(bundle))
            os.makedirs(os.path.dirname(target), exist_ok=True)
            if not os.path.exists(target):
                shutil.copytree(bundle, target)
            bundle = target
        environment = dict(self.environment, LD_LIBRARY_PATH="/usr/lib/ardour7")
        result = subprocess.run([VST3_SCANNER, "-f", bundle], env=environment,
                                capture_output=True, text=True, timeout=120)
        if result.returncode != 0:
            raise CheckFailed("ardour-vst3-scanner failed (%d): %s" % (result.returncode, result.stderr.strip()))

    def run_step(self, step, settings, log):
        environment = dict(self.environment, LUMIVELLE_DAW_STEP=step, **settings)
        started = time.time()
        result = subprocess.run([ARDOUR_LUA, os.path.join(HERE, "session.lua")], env=environment,
                                capture_output=True, text=True, timeout=300)
        with open(log, "a") as f:
            f.write("### %s (exit %d, %.1f s)\n%s\n%s\n" % (step, result.returncode, time.time() - started,
                                                           result.stdout, result.stderr))
        return result


class CheckFailed(Exception):
    pass


def how_it_ended(result):
    if result.returncode < 0:
        return "crashed (signal %d)" % -result.returncode
    lines = [line for line in (result.stdout + result.stderr).splitlines() if line.strip()]
    return "failed (exit %d: %s)" % (result.returncode, lines[-1] if lines else "no output")


# --- The session file ---------------------------------------------------------------

def add_region(session_file, wav_name, frames, total_frames):
    """What an "embed" import stores: one source per channel of a file in the
    session's audio folder, a whole-file region of them, and that region in
    the track's playlist at the start. The session range covers the export."""
    tree = ET.parse(session_file)
    root = tree.getroot()
    next_id = int(root.get("id-counter"))

    def new_id():
        nonlocal next_id
        next_id += 1
        return str(next_id)

    sources = root.find("Sources")
    source_ids = []
    for channel in range(2):
        source_ids.append(new_id())
        ET.SubElement(sources, "Source", {
            "name": wav_name, "type": "audio", "flags": "", "id": source_ids[-1],
            "channel": str(channel), "origin": "", "gain": "1"})

    region = {
        "name": os.path.splitext(wav_name)[0], "muted": "0", "opaque": "1", "locked": "0",
        "automatic": "0", "whole-file": "1", "import": "1", "external": "0",
        "start": "0", "length": str(frames), "position": "0", "sync-position": "0",
        "ancestral-start": "0", "ancestral-length": "0", "stretch": "1", "shift": "1",
        "layering-index": "0", "envelope-active": "0", "default-fade-in": "0", "default-fade-out": "0",
        "fade-in-active": "0", "fade-out-active": "0", "scale-amplitude": "1",
        "type": "audio", "channels": "2",
    }
    for channel, source_id in enumerate(source_ids):
        region["source-%d" % channel] = source_id
        region["master-source-%d" % channel] = source_id
    ET.SubElement(root.find("Regions"), "Region", dict(region, id=new_id()))

    playlist = root.find("Playlists/Playlist[@name='Verb']")
    if playlist is None:
        raise CheckFailed("the session has no playlist for the track")
    ET.SubElement(playlist, "Region", dict(region, id=new_id()))

    locations = root.find("Locations")
    ET.SubElement(locations, "Location", {
        "id": new_id(), "name": "session", "start": "0", "end": str(total_frames),
        "flags": "IsSessionRange", "locked": "0", "timestamp": "0", "cue": "0"})
    root.set("session-range-is-free", "0")
    root.set("id-counter", str(next_id + 1))
    tree.write(session_file, encoding="UTF-8", xml_declaration=True)


# --- The plug-in's own state --------------------------------------------------------

JUCE_BASE64 = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


def decode_juce_base64(text):
    """JUCE's MemoryBlock text form: byte count, '.', then 6 bits a character,
    least significant first."""
    count, _, characters = text.partition(".")
    value = 0
    for index, character in enumerate(characters):
        value |= JUCE_BASE64.index(character) << (6 * index)
    return value.to_bytes(int(count), "little")


def parameters_from_state(state):
    """The processor's state: a 9-byte frame ("VC2!", size, ...) around XML."""
    start, end = state.find(b"<"), state.find(b"</LUMIVELLE_STATE>")
    if not state.startswith(b"VC2!") or start < 0 or end < 0:
        raise CheckFailed("the saved state is not the plug-in's framed state")
    root = ET.fromstring(state[start:end + len(b"</LUMIVELLE_STATE>")].decode("utf-8"))
    return {p.get("id"): float(p.get("value")) for p in root.iter("PARAM")}


def saved_plugin_state(session_dir, session_name, plugin_format):
    root = ET.parse(os.path.join(session_dir, session_name + ".ardour")).getroot()
    processor = root.find(".//Processor[@name='Lumivelle']")
    if processor is None:
        raise CheckFailed("the reopened session has no Lumivelle on its track")
    if plugin_format == "LV2":
        state_dir = processor.find("lv2").get("state-dir")
        path = os.path.join(session_dir, "plugins", processor.get("id"), state_dir, "state.ttl")
        with open(path) as f:
            match = re.search(r':StateString> "([0-9]+\.[^"]*)"', f.read())
        if match is None:
            raise CheckFailed("the LV2 state in %s holds no plug-in state" % path)
        return parameters_from_state(decode_juce_base64(match.group(1)))
    # VST3: Ardour keeps the component's state, base64, in the session file.
    chunk = processor.find("vst3/chunk")
    data = base64.b64decode(chunk.text) if chunk is not None and chunk.text else b""
    if b"VC2!" not in data:
        raise CheckFailed("the VST3 state in the session file holds no plug-in state")
    return parameters_from_state(data[data.find(b"VC2!"):])


# --- The render tool ----------------------------------------------------------------------

def render(render_tool, work, audio, preroll, tail_frames, settings=FLY_AND_MIX):
    """The render tool over `preroll` samples of silence, then the input, with
    the given settings; the silence is cut off again, so its output lines up
    with the export."""
    source = os.path.join(work, "render-in.wav")
    output = os.path.join(work, "render-out.wav")
    write_float_wav(source, np.vstack([np.zeros((preroll, 2), np.float32), audio]))
    tail = (tail_frames + 1) / RATE
    result = subprocess.run([render_tool, source, output, *settings, "--tail", "%.6f" % tail],
                            capture_output=True, text=True,
                            env=dict(os.environ, HOME=os.path.join(work, "home")))
    if result.returncode != 0:
        raise CheckFailed("lumivelle-render failed: " + result.stderr.strip())
    return read_float_wav(output)[preroll:]


def align(reference, exported):
    """Offset of the export against the reference, by cross-correlation of
    the left channels over the first second."""
    span = min(len(reference), len(exported), RATE)
    a, b = reference[:span, 0], exported[:span, 0]
    size = 1 << (2 * span - 1).bit_length()
    correlation = np.fft.irfft(np.fft.rfft(b, size) * np.conj(np.fft.rfft(a, size)), size)
    lag = int(np.argmax(np.abs(correlation)))
    return lag if lag < size // 2 else lag - size


def compare(reference, exported):
    """Gain, then the largest and the RMS difference after it, both relative
    to the peak."""
    offset = align(reference, exported)
    if offset > 0:
        exported = exported[offset:]
    elif offset < 0:
        reference = reference[-offset:]
    frames = min(len(reference), len(exported))
    reference, exported = reference[:frames], exported[:frames]
    gain = float(np.dot(reference.ravel(), exported.ravel()) / max(np.dot(reference.ravel(), reference.ravel()), 1e-30))
    peak = float(np.max(np.abs(reference)))
    if gain == 0:
        return offset, gain, float("inf"), float("inf")
    difference = exported / gain - reference
    error = float(np.max(np.abs(difference))) / peak
    rms_error = float(np.sqrt(np.mean(difference ** 2))) / peak
    return offset, gain, error, rms_error


def find_preroll(render_tool, work, audio, exported, tail_frames, report, settings=FLY_AND_MIX, hint=None):
    """The pre-roll that makes the render match: a coarse scan up to
    LONGEST_PREROLL, refined to the sample. With a hint (another session's
    pre-roll, usually within a few thousand samples), the search first
    refines from there, and stops if that gives the export to the bit.

    The search follows the RMS difference, not the largest one the check
    judges by. A pre-roll off by a few samples moves the plate's modulation
    enough that its echoes drift apart over the tail: the largest difference
    is then a matter of which echo happens to peak, and rises and falls by
    tens of percent from one pre-roll to the next, so a search led by it
    settles wherever it first finds a dip, tens of samples from the true
    pre-roll. The RMS difference falls steadily towards the true pre-roll
    from thousands of samples away, with ripples only within a few samples
    of it, which the final scan around the refined point covers."""
    cache = {}

    def differences_for(preroll):
        preroll = max(preroll, 0)
        if preroll not in cache:
            cache[preroll] = compare(render(render_tool, work, audio, preroll, tail_frames, settings), exported)[2:]
        return cache[preroll]

    def rms_error_for(preroll):
        return differences_for(preroll)[1]

    def refine(start, step):
        best = start
        while step > 1:
            step //= 2
            best = max(0, min((best - step, best, best + step), key=rms_error_for))
        return best

    if hint is not None:
        best = refine(hint, 16384)
        best = min(range(max(0, best - FINAL_SCAN), best + FINAL_SCAN + 1), key=rms_error_for)
        if differences_for(best)[0] == 0:
            report("  pre-roll search from %d: %d renders, best %d samples" % (hint, len(cache), best))
            return best

    coarse_step = 2048
    candidates = sorted(range(0, LONGEST_PREROLL + 1, coarse_step), key=rms_error_for)[:2]
    best = min((refine(candidate, coarse_step) for candidate in candidates), key=rms_error_for)
    if differences_for(best)[0] > TOLERANCE:
        best = min(range(max(0, best - FINAL_SCAN), best + FINAL_SCAN + 1), key=rms_error_for)
    report("  pre-roll search: %d renders, best %d samples" % (len(cache), best))
    return best


# --- One format ---------------------------------------------------------------------------

def bundle_presets(lv2_path):
    """Label and parameter values of every preset in the plug-in's bundle,
    read from its presets.ttl as the plug-in's own state."""
    for folder in lv2_path.split(":"):
        path = os.path.join(folder, "Lumivelle.lv2", "presets.ttl")
        if os.path.exists(path):
            with open(path) as f:
                found = re.findall(r'rdfs:label "([^"]*)" ;\s*state:state \[\s*<[^>]*:StateString> "([^"]*)"', f.read())
            if not found:
                raise CheckFailed("%s holds no preset" % path)
            return [(label, parameters_from_state(decode_juce_base64(state))) for label, state in found]
    raise CheckFailed("no Lumivelle.lv2/presets.ttl in %s" % lv2_path)


def check_format(plugin_format, args, audio, display, report, preset=None, preroll_hint=None):
    """One session; with a preset (label, values), set by loading it.
    Returns the pre-roll Ardour gave the plug-in."""
    label, expected_values = preset if preset else ("", {"fly": FLY, "dry_wet": MIX})
    render_settings = ("--preset", label) if preset else FLY_AND_MIX
    name = plugin_format + ("-preset-" + re.sub(r"[^a-z0-9]+", "-", label.lower()) if preset else "")
    work = os.path.join(args.work, name.lower())
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    log = os.path.join(work, "ardour.log")
    ardour = Ardour(work, args.lv2_path, display)
    if plugin_format == "VST3":
        ardour.scan_vst3(args.vst3)

    # Ardour names the session's audio folder after the session's folder.
    session_name = "lumivelle"
    session_dir = os.path.join(work, session_name)
    tail_frames = int(TAIL_SECONDS * RATE)
    total = len(audio) + tail_frames
    settings = {
        "LUMIVELLE_DAW_SESSION_DIR": session_dir, "LUMIVELLE_DAW_SESSION_NAME": session_name,
        "LUMIVELLE_DAW_FORMAT": plugin_format, "LUMIVELLE_DAW_LV2_URI": LV2_URI,
        "LUMIVELLE_DAW_FLY": "%g" % FLY, "LUMIVELLE_DAW_MIX": "%g" % MIX, "LUMIVELLE_DAW_PRESET": label,
        "LUMIVELLE_DAW_EXPORT_DIR": os.path.join(work, "export"),
        "LUMIVELLE_DAW_EXPORT_SAMPLES": str(total), "LUMIVELLE_DAW_EXPORT_PRESET": ardour.export_preset,
    }

    started = time.time()
    for attempt in range(1, EXPORT_TRIES + 1):
        shutil.rmtree(session_dir, ignore_errors=True)
        result = ardour.run_step("create", settings, log)
        if result.returncode == 0 and "created:" in result.stdout:
            break
        report("  creating the session, attempt %d %s; Ardour's log: %s" % (attempt, how_it_ended(result), log))
    else:
        raise CheckFailed("creating the session failed %d times" % EXPORT_TRIES)

    audio_folder = os.path.join(session_dir, "interchange", session_name, "audiofiles")
    os.makedirs(audio_folder, exist_ok=True)
    write_float_wav(os.path.join(audio_folder, "phrase.wav"), audio)
    add_region(os.path.join(session_dir, session_name + ".ardour"), "phrase.wav", len(audio), total)

    export_folder = settings["LUMIVELLE_DAW_EXPORT_DIR"]
    for attempt in range(1, EXPORT_TRIES + 1):
        shutil.rmtree(export_folder, ignore_errors=True)
        result = ardour.run_step("export", settings, log)
        exported_files = [f for f in os.listdir(export_folder) if f.endswith(".wav")] \
            if os.path.isdir(export_folder) else []
        if result.returncode == 0 and "exported" in result.stdout and len(exported_files) == 1:
            exported_file = os.path.join(export_folder, exported_files[0])
            break
        report("  export attempt %d %s; Ardour's log: %s" % (attempt, how_it_ended(result), log))
    else:
        raise CheckFailed("the export failed %d times" % EXPORT_TRIES)
    report("  Ardour: session made, saved, reopened and exported in %.1f s" % (time.time() - started))

    values = saved_plugin_state(session_dir, session_name, plugin_format)
    for parameter, expected in expected_values.items():
        if abs(values.get(parameter, float("nan")) - expected) > 1e-3:
            raise CheckFailed("after reopening, the plug-in's %s is %s, not %g" % (parameter, values.get(parameter), expected))
    report("  reopened state: fly %g, dry_wet %g%s" % (values["fly"], values["dry_wet"],
                                                       ", every value of the preset" if preset else ""))

    exported = read_float_wav(exported_file)
    preroll = find_preroll(args.render, work, audio, exported, tail_frames, report, render_settings, preroll_hint)
    offset, gain, error, _ = compare(render(args.render, work, audio, preroll, tail_frames, render_settings), exported)
    report("  export against lumivelle-render: offset %d samples, gain %.6f (%.3f dB), largest difference "
           "%.2e of peak" % (offset, gain, 20 * np.log10(abs(gain)), error))
    if error > TOLERANCE:
        raise CheckFailed("the export differs from the render by %.2e of peak (allowed %.0e), with the pre-roll "
                          "that fits best (%d samples; up to %g s tried)"
                          % (error, TOLERANCE, preroll, LONGEST_PREROLL / RATE))
    # The preset reaches the plug-in as its own state, with nothing of
    # Ardour's in between: the export must be the render, to the bit.
    if preset and (error != 0 or gain != 1):
        raise CheckFailed("the export is not the render to the bit (gain %r, largest difference %.2e of peak)"
                          % (gain, error))
    return preroll


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--render", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--lv2-path", default="/usr/lib/lv2")
    parser.add_argument("--vst3")
    parser.add_argument("--formats", default="LV2,VST3,LV2-PRESET")
    args = parser.parse_args()
    # Ardour takes LV2 folders as URIs (a relative one crashes it).
    args.vst3 = os.path.abspath(args.vst3) if args.vst3 else None
    args.lv2_path = ":".join(os.path.abspath(p) for p in args.lv2_path.split(":"))
    args.render = os.path.abspath(args.render)

    if ARDOUR_LUA is None:
        print("ardour-check: SKIP: Ardour 7's ardour7-lua is not installed (apt-get install ardour)")
        return 77

    formats = [f.strip().upper() for f in args.formats.split(",") if f.strip()]
    unknown = [f for f in formats if f not in ("LV2", "VST3", "LV2-PRESET")]
    if unknown:
        parser.error("unknown format %s (LV2, VST3 or LV2-PRESET)" % ", ".join(unknown))
    if "VST3" in formats and not args.vst3:
        formats.remove("VST3")
        print("ardour-check: no --vst3 bundle given: VST3 not checked")
    os.makedirs(args.work, exist_ok=True)
    audio = test_input()
    failures = 0
    with PrivateDisplay() as display:
        for check in formats:
            if check == "LV2-PRESET":
                failures += check_presets(args, audio, display.name)
            elif not run_check(check, lambda: check_format(check, args, audio, display.name, report)):
                failures += 1
    return 1 if failures else 0


def check_presets(args, audio, display):
    """Every preset of the bundle in a session of its own, each pre-roll
    search starting from the last one found. Returns how many failed."""
    try:
        presets = bundle_presets(args.lv2_path)
    except (CheckFailed, ValueError, OSError) as problem:
        print("ardour-check: LV2 presets\n  FAIL: %s" % problem, flush=True)
        return 1
    failures, hint = 0, None
    for preset in presets:
        found = []
        if run_check("LV2 preset \"%s\"" % preset[0],
                     lambda: found.append(check_format("LV2", args, audio, display, report, preset, hint))):
            hint = found[0]
        else:
            failures += 1
    return failures


def report(line):
    print(line, flush=True)


def run_check(name, check):
    print("ardour-check: %s" % name, flush=True)
    try:
        check()
    except (CheckFailed, ValueError, OSError, subprocess.TimeoutExpired) as problem:
        print("  FAIL %s: %s" % (name, problem), flush=True)
        return False
    print("  PASS %s" % name, flush=True)
    return True


if __name__ == "__main__":
    sys.exit(main())
