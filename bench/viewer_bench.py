#!/usr/bin/env python3
"""Benchmarks of the real programs, measured from outside them.

  viewer_bench.py sync [--rates 8000,16000,22050] [--seconds 30] [--runs 1]
      Plays a recording whose pictures flash white and whose sound beeps at
      every whole second in the real viewer under a private Xvfb, with SDL's
      disk audio driver as the sound device. The screen is polled every
      millisecond and the audio file's growth is stamped as SDL writes it;
      prints the sound-to-picture offset (sound minus picture): mean,
      deviation and drift, per sample rate.

  viewer_bench.py viewer [--runs 3] [--seconds 60]
      Only the viewer against mpv on the realistic recording (the first
      part of 'all'): CPU, RSS, pictures shown, time to the window.

  viewer_bench.py switch [--count 4] [--seconds 8] [--runs 1]
      Plays a drive cut into --count flash-and-beep recordings of road-like
      video at real bitrate from the oldest to the newest, twice: named as
      one trip (the viewer goes straight on) and named a minute apart (each
      opens anew, the reference in the same run). At each switch: the time
      from the last picture of one recording to the first of the next
      (one frame period, 33 ms, when nothing is lost), against the same
      figure inside recordings, and the longest stretch the sound device
      played silence (the recordings' sound carries a small constant
      offset, so only the device's own silence is exactly 0).

  viewer_bench.py all [--runs 3] [--seconds 60]
      Everything: the viewer against mpv doing the same work (CPU of the
      whole process tree, RSS, wall time, frames shown), trailview-cli play
      against the two-stream ffmpeg decode floor, the sync offsets, the
      time for the window to appear and for the first picture, and the
      seek latency (bench-player).

Run from a release build: cmake --build --preset release, then
bench/viewer_bench.py all --build build/release. Needs Xvfb, xdotool, mpv
and ffmpeg (bench/install-deps.sh). Recordings are kept in --cache
(default /tmp/trailview-bench) and made again only when missing. CPU
figures are ratios within one run; the machine's other load moves both
sides alike only roughly, so each side runs --runs times, in turn.
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import outside  # noqa: E402
from outside import log, warn  # noqa: E402

RECORDING_NAME = "REC_20240512_093012_D.AVI"


def viewer_env(display, run_dir, audio_file=None):
    env = {
        "LIBGL_ALWAYS_SOFTWARE": "1",
        "QT_QPA_PLATFORM": "xcb",
        # Running as root in a container: Chromium refuses its sandbox.
        "QTWEBENGINE_DISABLE_SANDBOX": "1",
        "SDL_AUDIODRIVER": "dummy",
        "HOME": run_dir,
    }
    if audio_file:
        env["SDL_AUDIODRIVER"] = "disk"
        env["SDL_DISKAUDIOFILE"] = audio_file
        env["LD_PRELOAD"] = TOOLS.preload
    return display.env(env)


def wait_for(probe, kind, what, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        for f in probe.lines():
            if f[0] == kind and f[2] == what:
                return f
        time.sleep(0.05)
    return None


class ViewerRun:
    """The viewer started on a card, as a user starts it, with a probe
    watching for its window; play() presses the play key."""

    def __init__(self, card, run_dir, audio_file=None, open_file=None, regions=()):
        self.display = outside.Display()
        self.run_dir = run_dir
        self.audio_file = audio_file
        self.probe = outside.Probe(TOOLS, self.display, regions=regions, file=audio_file,
                                   window=True)
        time.sleep(0.3)  # the probe is polling before the viewer starts
        self.started = time.monotonic() * 1000
        # A file handed over plays at once, with its folder listed.
        what = [open_file] if open_file else ["--card", card]
        self.proc = subprocess.Popen(outside.niced([TOOLS.viewer] + what), cwd=run_dir,
                                     env=viewer_env(self.display, run_dir, audio_file),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.mapped = wait_for(self.probe, "window", "mapped", 60)
        self.painted = wait_for(self.probe, "window", "painted", 60)
        self.window = tuple(int(v) for v in self.mapped[3:7]) if self.mapped else None

    def window_ms(self):
        """Start of the process to the window mapped and painted."""
        m = float(self.mapped[1]) - self.started if self.mapped else None
        p = float(self.painted[1]) - self.started if self.painted else None
        return m, p

    def play(self):
        x, y, w, h = self.window
        # The list has its first row selected; the play key starts it.
        return self.display.key("space", at=(x + w // 2, y + h // 2)) * 1000

    def close(self):
        lines = self.probe.finish()
        outside.stop(self.proc)
        self.display.close()
        return lines


# --- Sync -------------------------------------------------------------------

def sync_recording(rate, seconds, detail):
    chunk = rate * 2 * ARGS.chunk_ms // 1000  # 16-bit mono
    card = os.path.join(ARGS.cache, f"sync-{rate}hz-{seconds}s-{detail}-{chunk}b")
    outside.make_card(TOOLS, card, RECORDING_NAME, [
        "--duration", str(seconds), "--sync-marks", "--detail", detail,
        "--sample-rate", str(rate), "--audio-chunk", str(chunk),
        "--front", "1920x1080", "--rear", "1280x720"])
    return card


PANES = []


def find_panes():
    """Where the viewer shows its pictures, largest (front) first: both
    flash on a flash-and-beep recording. Without a window manager every
    start puts the window at the same place, so this is done once."""
    if PANES:
        return PANES
    run_dir = outside.scratch("trailview-panes-")
    run = ViewerRun(sync_recording(16000, 10, "plain"), run_dir)
    try:
        if run.painted:
            time.sleep(1.0)
            run.play()
            PANES.extend(outside.locate_flashing(TOOLS, run.display, 4.5))
    finally:
        run.close()
        outside.remove(run_dir)
    if not PANES:
        warn("no flashing picture found on the screen")
    return PANES


def measure_sync(rate, seconds, detail="plain"):
    """One play of a flash-and-beep recording; the k-th beep the device
    played against the k-th flash on the screen."""
    panes = find_panes()
    result = {"rate": rate}
    if not panes:
        return result
    card = sync_recording(rate, seconds, detail)
    run_dir = outside.scratch("trailview-sync-")
    audio_file = os.path.join(run_dir, "audio.raw")
    run = ViewerRun(card, run_dir, audio_file)
    marks = None
    try:
        if not run.painted:
            warn(f"sync {rate} Hz: the window did not appear")
            return result
        result["window_ms"] = run.window_ms()
        marks = outside.Probe(TOOLS, run.display, regions=[outside.centre(panes[0])])
        time.sleep(1.0)
        pressed = run.play()
        outside.wait_quiet(marks, pressed, seconds)
        mark_lines = marks.finish()
    finally:
        lines = run.close()
        if marks:
            outside.stop(marks.proc)
    return analyse_sync(result, run_dir, audio_file, lines + mark_lines, seconds)


def collect_run(run_dir, audio_file, lines):
    """The sound the device wrote; the run's folder is kept with the probe's
    output under --keep, else removed."""
    with open(audio_file, "rb") as f:
        raw = f.read()
    if ARGS.keep:
        with open(os.path.join(run_dir, "probe.txt"), "w") as f:
            f.write("\n".join(" ".join(x) for x in lines))
        log(f"  kept {run_dir}")
    else:
        outside.remove(run_dir)
    return raw


def analyse_sync(result, run_dir, audio_file, lines, seconds):
    """The k-th beep in the disk audio file against the k-th flash in the
    probe's first region."""
    rate = result["rate"]
    raw = collect_run(run_dir, audio_file, lines)
    picture = outside.flash_onsets(lines)
    writes = outside.file_writes(lines)
    byte_rate = rate * 2
    onsets, frame = outside.beep_onsets(raw, 16, 1, rate)
    sound, period = outside.byte_times(writes, [o * frame for o in onsets], byte_rate)
    if len(writes) > 2:
        (t0, s0), (t1, s1) = writes[1], writes[-1]
        result["device_speed"] = (s1 - s0) / byte_rate / ((t1 - t0) / 1000.0)
    result["period_ms"] = period * 1000.0 / byte_rate
    result["flashes"] = len(picture)
    result["beeps"] = len(onsets)
    result["expected"] = seconds
    pairs, result["left_out"] = outside.pair_marks(sound, onsets, rate, picture)
    result["stats"] = outside.offset_stats(pairs)
    for key, marks in (("flash_interval_ms", picture), ("beep_interval_ms", sound)):
        gaps = sorted(b - a for a, b in zip(marks, marks[1:]) if a is not None and b is not None)
        if gaps:
            result[key] = gaps[len(gaps) // 2]
    return result


def measure_sync_mpv(rate, seconds):
    """The same measurement of mpv (SDL sound output, the front camera
    only): a player known to keep sync shows what the method reads as 0."""
    card = sync_recording(rate, seconds, "plain")
    path = os.path.join(card, "DRIVING", RECORDING_NAME)
    run_dir = outside.scratch("trailview-sync-mpv-")
    audio_file = os.path.join(run_dir, "audio.raw")
    display = outside.Display()
    probe = outside.Probe(TOOLS, display, file=audio_file, window=True)
    result = {"rate": rate, "what": "mpv"}
    marks = None
    proc = None
    mark_lines = []
    try:
        # The window's place is fixed, so the probe watches before the first
        # picture; mpv plays at once.
        marks = outside.Probe(TOOLS, display, regions=[outside.centre((0, 0, 960, 540))])
        time.sleep(0.3)
        env = display.env({"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": audio_file,
                           "LD_PRELOAD": TOOLS.preload})
        started = time.monotonic() * 1000
        proc = subprocess.Popen(outside.niced([
            "mpv", "--no-config", "--really-quiet", "--vo=x11", "--ao=sdl",
            "--audio-format=s16", "--audio-channels=mono", f"--audio-samplerate={rate}",
            "--geometry=960x540+0+0", "--framedrop=no", path]), env=env,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        outside.wait_quiet(marks, started, seconds)
        mark_lines = marks.finish()
    finally:
        outside.stop(proc)
        if marks:
            outside.stop(marks.proc)
        lines = probe.finish()
        display.close()
    return analyse_sync(result, run_dir, audio_file, lines + mark_lines, seconds)


def print_sync(r):
    s = r.get("stats")
    if not s:
        log(f"  {r.get('what', 'viewer'):6} {r['rate']:>5} Hz: no figure ({r.get('flashes', 0)} flashes, "
            f"{r.get('beeps', 0)} beeps seen)")
        return
    log(f"  {r.get('what', 'viewer'):6} {r['rate']:>5} Hz: offset mean {s['mean']:+7.1f} ms (median "
        f"{s['median']:+.0f}), sd {s['sd']:5.1f} ms, "
        f"range {s['min']:+.0f}..{s['max']:+.0f}, drift {s['drift_ms_per_min']:+6.1f} ms/min "
        f"({s['n']} seconds paired, {r['left_out']} left out; {r['flashes']} flashes and "
        f"{r['beeps']} beeps of "
        f"{r['expected']}; flash every {r.get('flash_interval_ms', 0):.0f} ms, beep every "
        f"{r.get('beep_interval_ms', 0):.0f} ms; device period "
        f"{r['period_ms']:.1f} ms, device speed {r.get('device_speed', 0):.3f})")


def cmd_sync():
    log("sound-to-picture offset in the viewer (sound minus picture; + = sound late):")
    results = []
    for rate in ARGS.rates:
        for _ in range(ARGS.runs):
            r = measure_sync(rate, ARGS.seconds)
            print_sync(r)
            results.append(r)
        if ARGS.mpv:
            print_sync(measure_sync_mpv(rate, ARGS.seconds))
    log("trailview-cli play shows no picture a bench could time from outside; its sync "
        "is not measured.")
    return results


# --- Switching between the recordings of a drive ------------------------------

SWITCH_RATE = 16000
# Added to every sound sample of the switch recordings: the device's own
# silence (a gap) is then the only run of exact zeros.
SOUND_OFFSET = 400


def offset_sound(path, offset):
    """Adds offset to every 16-bit sample of the recording's sound chunks,
    in place."""
    import array
    import struct
    with open(path, "r+b") as f:
        data = bytearray(f.read())

        def walk(pos, end):
            while pos + 8 <= end:
                cid, size = data[pos:pos + 4], struct.unpack_from("<I", data, pos + 4)[0]
                body = pos + 8
                if cid == b"LIST":
                    walk(body + 4, min(body + size, end))
                elif cid[2:4] == b"wb":
                    samples = array.array("h")
                    samples.frombytes(bytes(data[body:body + size // 2 * 2]))
                    for i, v in enumerate(samples):
                        samples[i] = max(-32768, min(32767, v + offset))
                    data[body:body + size // 2 * 2] = samples.tobytes()
                pos = body + size + (size & 1)

        walk(12, len(data))
        f.seek(0)
        f.write(data)


def switch_card(kind, count, seconds):
    """count recordings of a drive in one card folder, oldest first. As a
    trip each starts as the one before ends; apart, a minute later."""
    step = seconds if kind == "trip" else seconds + 60
    card = os.path.join(ARGS.cache, f"switch-{kind}-{count}x{seconds}s")
    driving = os.path.join(card, "DRIVING")
    os.makedirs(driving, exist_ok=True)
    paths = []
    for i in range(count):
        t = 9 * 3600 + 30 * 60 + 12 + i * step
        name = f"REC_20240512_{t // 3600:02d}{t % 3600 // 60:02d}{t % 60:02d}_D.AVI"
        path = os.path.join(driving, name)
        if not os.path.exists(path):
            part = path + ".part"
            subprocess.run([TOOLS.mkrec, "file", part, "--duration", str(seconds), "--sync-marks",
                            "--detail", "road", "--bitrate", "10000", "--rear-bitrate", "5000",
                            "--front", "1920x1080", "--rear", "1280x720",
                            "--sample-rate", str(SWITCH_RATE), "--audio-chunk", "6400"],
                           check=True, stdout=subprocess.DEVNULL)
            offset_sound(part, SOUND_OFFSET)
            os.rename(part, path)
        paths.append(path)
    return paths


def zero_runs(raw):
    """(first sample, length) of every run of exact-zero samples of 1 ms
    or more."""
    import array
    samples = array.array("h")
    samples.frombytes(raw[: len(raw) // 2 * 2])
    runs = []
    start = None
    for i, v in enumerate(samples):
        if v == 0:
            if start is None:
                start = i
        elif start is not None:
            if i - start >= SWITCH_RATE // 1000:
                runs.append((start, i - start))
            start = None
    return runs


def longest_zero_ms(runs, a, b):
    """The longest silence the device played between samples a and b, in ms."""
    inside = [min(s + n, b) - max(s, a) for s, n in runs if s < b and s + n > a]
    return max(inside, default=0) * 1000.0 / SWITCH_RATE


def longest_stall_ms(writes, t0, t1):
    """The longest time between t0 and t1 that the device wrote nothing
    beyond the sound it wrote (a paused SDL device writes nothing at all)."""
    stalls = [(b[0] - a[0]) - (b[1] - a[1]) * 1000.0 / (SWITCH_RATE * 2)
              for a, b in zip(writes, writes[1:]) if a[0] >= t0 and b[0] <= t1]
    return max([0.0] + stalls)


def measure_switch(kind, count, seconds):
    paths = switch_card(kind, count, seconds)
    panes = find_panes()
    result = {"kind": kind}
    if not panes:
        return result
    run_dir = outside.scratch("trailview-switch-")
    audio_file = os.path.join(run_dir, "audio.raw")
    run = ViewerRun(os.path.dirname(os.path.dirname(paths[0])), run_dir, audio_file,
                    open_file=paths[0], regions=[outside.centre(panes[0])])
    try:
        if not run.painted:
            warn(f"switch {kind}: the window did not appear")
            return result
        outside.wait_quiet(run.probe, run.started, count * seconds)
    finally:
        lines = run.close()
    raw = collect_run(run_dir, audio_file, lines)
    return analyse_switch(result, lines, raw, seconds)


def analyse_switch(result, lines, raw, seconds):
    """Beeps numbered into recordings: a recording ends after seconds
    beeps, or where the beeps' spacing in the device's samples breaks (a
    cut or a gap). Each beep's flash is the flash onset nearest to when the
    beep was heard; the picture before it is the last change before it."""
    changes = pictures(lines, 0, 0)
    flashes = outside.flash_onsets(lines)
    beeps, frame = outside.beep_onsets(raw, 16, 1, SWITCH_RATE)
    writes = outside.file_writes(lines)
    heard, _ = outside.byte_times(writes, [b * frame for b in beeps], SWITCH_RATE * 2)
    runs = zero_runs(raw)
    result["beeps"], result["flashes"] = len(beeps), len(flashes)
    first = []  # whether beep i starts a recording
    in_recording = 0
    for i in range(len(beeps)):
        spacing = beeps[i] - beeps[i - 1] if i else SWITCH_RATE
        starts = i == 0 or in_recording >= seconds or abs(spacing - SWITCH_RATE) > SWITCH_RATE // 50
        in_recording = 1 if starts else in_recording + 1
        first.append(starts)
    switch, inside = [], []
    for i in range(1, len(beeps)):
        entry = {"beep_to_beep_ms": (beeps[i] - beeps[i - 1]) * 1000.0 / SWITCH_RATE}
        if heard[i] is None or heard[i - 1] is None:
            continue
        entry["silence_ms"] = longest_zero_ms(runs, beeps[i - 1], beeps[i])
        entry["stall_ms"] = longest_stall_ms(writes, heard[i - 1], heard[i])
        if flashes:
            onset = min(flashes, key=lambda t: abs(t - heard[i]))
            before = [c for c in changes if c < onset - 1]
            earlier = [t for t in flashes if t < onset - 1]
            if abs(onset - heard[i]) < 400 and before:
                entry["picture_ms"] = onset - before[-1]
            if abs(onset - heard[i]) < 400 and earlier:
                entry["flash_to_flash_ms"] = onset - earlier[-1]
        (switch if first[i] else inside).append(entry)
    result["switch"], result["inside"] = switch, inside
    return result


def print_switch(r):
    what = "one trip (goes straight on)" if r["kind"] == "trip" else "apart (each opens anew)"
    if "switch" not in r:
        log(f"  {what}: no figure")
        return

    def figures(entries, key):
        return [e[key] for e in entries if key in e]

    def median(entries, key):
        values = figures(entries, key)
        return statistics.median(values) if values else float("nan")

    def largest(entries, key):
        return max(figures(entries, key), default=float("nan"))

    sw, ins = r["switch"], r["inside"]
    log(f"  {what}: {len(sw)} switches, {r['beeps']} beeps, {r['flashes']} flashes")
    log(f"    last picture to the next one's first: {fmt(figures(sw, 'picture_ms'), 0)} ms, "
        f"largest {largest(sw, 'picture_ms'):.0f} ms; picture to picture inside recordings: "
        f"median {median(ins, 'picture_ms'):.0f} ms, largest {largest(ins, 'picture_ms'):.0f} ms "
        f"(goal: under one frame period more than inside)")
    log(f"    flash to flash across a switch: {fmt(figures(sw, 'flash_to_flash_ms'), 0)} ms; "
        f"inside recordings median {median(ins, 'flash_to_flash_ms'):.0f} ms "
        f"(the same when no second is cut)")
    log(f"    sound gap at a switch (goal <= 50 ms): largest device silence "
        f"{largest(sw, 'silence_ms'):.0f} ms (inside recordings {largest(ins, 'silence_ms'):.0f}"
        f" ms); largest stall of the device's writes {largest(sw, 'stall_ms'):.0f} ms (inside "
        f"recordings {largest(ins, 'stall_ms'):.0f} ms: the machine's own jitter); beep to beep "
        f"across a switch {fmt(figures(sw, 'beep_to_beep_ms'), 0)} ms of device samples "
        f"(1000 when nothing is cut or added)")


def cmd_switch():
    log(f"switching between recordings of a drive: {ARGS.count} x {ARGS.seconds} s, road-like "
        f"1080p at 10 Mbit/s + 720p at 5 Mbit/s, {SWITCH_RATE} Hz sound")
    for _ in range(ARGS.runs):
        for kind in ("trip", "apart"):
            print_switch(measure_switch(kind, ARGS.count, ARGS.seconds))


# --- The viewer and mpv playing the realistic recording ---------------------

def road_recording(seconds):
    """The realistic recording: what a camera writes on a drive."""
    card = os.path.join(ARGS.cache, f"road-{seconds}s")
    path = outside.make_card(TOOLS, card, RECORDING_NAME, [
        "--duration", str(seconds), "--front", "1920x1080", "--rear", "1280x720",
        "--detail", "road", "--bitrate", "10000", "--rear-bitrate", "5000",
        "--sample-rate", "16000", "--audio-chunk", "6400"])
    return card, path


def pictures(lines, region, after, settle_ms=8):
    """Times at which region began to show a new picture, from after on.
    A picture may reach the screen in several bands (X splits a large
    image into requests), so changes closer than settle_ms are one."""
    times = []
    last = None
    for f in lines:
        if f[0] != "region" or int(f[1]) != region or float(f[2]) <= after:
            continue
        t = float(f[2])
        if last is None or t - last > settle_ms:
            times.append(t)
        last = t
    return times


def picture_figures(result, lines, since):
    """Pictures shown per camera, the first one's delay and the time from
    the first to the last, from the probe's two regions."""
    front = pictures(lines, 0, since)
    result["frames"] = [len(front), len(pictures(lines, 1, since))]
    if front:
        result["first_picture_ms"] = front[0] - since
        result["wall_s"] = (front[-1] - front[0]) / 1000.0
    return result


def follow_playback(pid, watch, started_ms, seconds, done):
    """Waits while the front picture keeps changing (or until done()),
    noting the tree's peak memory once a second."""
    peak = 0.0
    deadline = time.monotonic() + 2 * seconds + 20
    while time.monotonic() < deadline and not done():
        time.sleep(1)
        peak = max(peak, outside.rss_mb_of_tree(pid))
        shown = pictures(watch.lines(), 0, started_ms)
        now = time.monotonic() * 1000
        last = shown[-1] if shown else started_ms
        if now - started_ms > seconds * 500 and now - last > 3000:
            break
    return peak


def run_viewer(card, seconds, panes):
    run_dir = outside.scratch("trailview-viewer-")
    run = ViewerRun(card, run_dir)
    result = {"what": "viewer"}
    try:
        if not run.painted:
            warn("viewer: the window did not appear")
            return result
        result["window_ms"] = run.window_ms()
        time.sleep(1.0)
        watch = outside.Probe(TOOLS, run.display, regions=[outside.centre(p) for p in panes])
        time.sleep(0.3)
        pid = run.proc.pid
        cpu0 = outside.cpu_seconds_of_tree(pid)
        pressed = run.play()
        result["rss_mb"] = follow_playback(pid, watch, pressed, seconds,
                                           lambda: run.proc.poll() is not None)
        cpu1 = outside.cpu_seconds_of_tree(pid)
        lines = watch.finish()
    finally:
        run.close()
        outside.remove(run_dir)
    result["cpu_s"] = cpu1 - cpu0 if cpu0 is not None and cpu1 is not None else None
    return picture_figures(result, lines, pressed)


MPV_GRAPH = "[vid1]scale=960:540[a];[vid2]scale=320:180[b];[a][b]overlay[vo]"


def run_mpv(path, seconds):
    """mpv doing the viewer's work: both cameras decoded, scaled to the
    pane sizes, the rear over the front, shown through X11."""
    display = outside.Display()
    probe = outside.Probe(TOOLS, display, window=True)
    result = {"what": "mpv"}
    lines = []
    try:
        time.sleep(0.3)
        started = time.monotonic() * 1000
        # Started without Popen, so that its resource use can be collected
        # when it ends (Popen would reap it first).
        # No frame dropping: the viewer must show every frame, so must mpv.
        argv = outside.niced(["mpv", "--no-config", "--really-quiet", "--vo=x11", "--ao=null",
                              "--framedrop=no", "--lavfi-complex=" + MPV_GRAPH, path])
        pid = os.posix_spawnp(argv[0], argv,
                              display.env(), file_actions=[
                                  (os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0),
                                  (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0)])
        mapped = wait_for(probe, "window", "mapped", 30)
        if mapped:
            x, y = int(mapped[3]), int(mapped[4])
            watch = outside.Probe(TOOLS, display, regions=[
                outside.centre((x, y, 960, 540)), outside.centre((x, y, 320, 180))])
            result["rss_mb"] = follow_playback(pid, watch, started, seconds,
                                               lambda: outside.exited(pid))
            lines = watch.finish()
        else:
            warn("mpv: no window")
        if not outside.exited(pid):
            os.kill(pid, 15)
        _, status, usage = os.wait4(pid, 0)
        if os.WIFEXITED(status) and os.WEXITSTATUS(status) == 0:
            result["cpu_s"] = usage.ru_utime + usage.ru_stime
    finally:
        probe.finish()
        display.close()
    return picture_figures(result, lines, started)


def measure_window_seek(rate=16000, seeks=8):
    """Seek latency in the window, from outside: on a flash-and-beep
    recording every key frame is a white flash, and a seek lands on a key
    frame. Just after a flash has ended, a 10 s step (Right, then Left, in
    turn) is pressed; the picture turning white again well before the next
    whole second is the first picture of the new place."""
    card = sync_recording(rate, ARGS.sync_seconds, "plain")
    run_dir = outside.scratch("trailview-seek-")
    run = ViewerRun(card, run_dir)
    latencies = []
    try:
        if not run.painted:
            return latencies
        panes = find_panes()
        if not panes:
            return latencies
        marks = outside.Probe(TOOLS, run.display, regions=[outside.centre(panes[0])])
        time.sleep(1.0)
        run.play()
        time.sleep(2.0)
        keys = ["Right", "Left"] * (seeks // 2)
        for key in keys:
            # Wait for the end of a flash: white, then dark again.
            deadline = time.monotonic() + 5
            seen = len(marks.lines())
            ended = None
            while time.monotonic() < deadline and ended is None:
                time.sleep(0.005)
                new = [f for f in marks.lines()[seen:] if f[0] == "region"]
                for a, b in zip(new, new[1:]):
                    if float(a[3]) > 180 and float(b[3]) < 120:
                        ended = float(b[2])
            if ended is None:
                break
            time.sleep(0.1)
            pressed = run.display.key(key) * 1000
            time.sleep(0.7)
            white = [float(f[2]) for f in marks.lines()
                     if f[0] == "region" and float(f[2]) > pressed and float(f[3]) > 180]
            # The next natural flash is due about 900 ms after the last one.
            if white and white[0] - ended < 850:
                latencies.append(white[0] - pressed)
        marks.finish()
    finally:
        run.close()
        outside.remove(run_dir)
    return latencies


# --- Headless ---------------------------------------------------------------

def run_cli(path):
    out = os.path.join(ARGS.cache, "cli-play.json")
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    r = outside.run_measured([TOOLS.cli, "play", path, "--json"], env, out)
    r["what"] = "trailview-cli play"
    with open(out) as f:
        text = f.read()
    # Only the last line is the document; older builds print traces before it.
    doc = [line for line in text.splitlines() if line.startswith("{")]
    if doc:
        try:
            play = json.loads(doc[-1])
            r["frames"] = play.get("frames_shown")
            r["audio_bytes"] = play.get("audio_bytes_played")
        except ValueError:
            pass
    r["json_parses"] = parses_whole(text)
    return r


def parses_whole(text):
    try:
        json.loads(text)
        return True
    except ValueError:
        return False


def run_floor(path):
    r = outside.run_measured(["ffmpeg", "-nostdin", "-v", "error", "-i", path, "-map", "0:v:0",
                              "-map", "0:v:1", "-f", "null", "-"])
    r["what"] = "ffmpeg two-stream decode"
    return r


def seek_latency(path, seconds):
    """bench-player's seek figure: SeekTime to the first picture of the new
    place, through the player's frame target (the window adds its paint)."""
    bench_player = os.path.join(TOOLS.bin, "bench-player")
    if not os.path.exists(bench_player):
        return None
    out = subprocess.run([bench_player, str(seconds), path, "--seek-only"], capture_output=True,
                         text=True, env=dict(os.environ, SDL_AUDIODRIVER="dummy"),
                         check=False).stdout
    for line in out.splitlines():
        if line.startswith("seek latency"):
            return line
    return None


# --- Everything ---------------------------------------------------------------

def fmt(values, digits=1):
    values = [v for v in values if outside.isfinite(v)]
    if not values:
        return "n/a"
    med = statistics.median(values)
    runs = ", ".join(f"{v:.{digits}f}" for v in values)
    return f"{med:.{digits}f}" + (f" (runs {runs})" if len(values) > 1 else "")


def viewer_vs_mpv(card, path, seconds):
    """The viewer and mpv in turn on the realistic recording; non-zero
    when the viewer's panes could not be found."""
    panes = find_panes()
    if len(panes) < 2:
        warn("the panes were not found on the screen; no viewer figures")
        return 1

    log(f"\n== viewer vs mpv, {ARGS.runs} runs each, in turn ==")
    viewer, mpv = [], []
    for i in range(ARGS.runs):
        viewer.append(run_viewer(card, seconds, panes[:2]))
        mpv.append(run_mpv(path, seconds))
        log(f"  run {i + 1}: viewer {viewer[-1].get('cpu_s', 0) or 0:.1f} CPU s, "
            f"mpv {mpv[-1].get('cpu_s', 0) or 0:.1f} CPU s")
    for name, runs in (("viewer", viewer), ("mpv", mpv)):
        frames = [r.get("frames", [0, 0]) for r in runs]
        log(f"  {name:6}: CPU {fmt([r.get('cpu_s') for r in runs])} s, "
            f"tree RSS peak {fmt([r.get('rss_mb') for r in runs], 0)} MB, "
            f"first to last picture {fmt([r.get('wall_s') for r in runs])} s, "
            f"pictures shown front/rear {', '.join(f'{a}/{b}' for a, b in frames)} "
            f"(of {seconds * 30} each)")
    ratios = [v["cpu_s"] / m["cpu_s"] for v, m in zip(viewer, mpv)
              if v.get("cpu_s") and m.get("cpu_s")]
    log(f"  CPU ratio viewer / mpv: {fmt(ratios, 2)} (goal <= 1.0)")
    log(f"  window mapped after {fmt([r['window_ms'][0] for r in viewer if r.get('window_ms')], 0)}"
        f" ms, painted after {fmt([r['window_ms'][1] for r in viewer if r.get('window_ms')], 0)}"
        f" ms from the start of the process (goal < 300 ms)")
    log(f"  first picture {fmt([r.get('first_picture_ms') for r in viewer], 0)} ms after the "
        "play key")
    return 0


def cmd_all():
    seconds = ARGS.seconds
    log(f"recordings in {ARGS.cache} (made once, kept)")
    card, path = road_recording(seconds)
    log(f"realistic recording: {path} ({os.path.getsize(path) / 1e6:.1f} MB, {seconds} s)")

    log("\n== sound-to-picture offset, measured from outside (sound minus picture) ==")
    for rate in ARGS.rates:
        print_sync(measure_sync(rate, ARGS.sync_seconds))
        if ARGS.mpv:
            print_sync(measure_sync_mpv(rate, ARGS.sync_seconds))
    if viewer_vs_mpv(card, path, seconds):
        return 1

    log(f"\n== headless: trailview-cli play vs ffmpeg decoding both streams, {ARGS.runs} runs ==")
    cli, floor = [], []
    for _ in range(ARGS.runs):
        cli.append(run_cli(path))
        floor.append(run_floor(path))
    log(f"  trailview-cli play: CPU {fmt([r['cpu_s'] for r in cli])} s, wall "
        f"{fmt([r['wall_s'] for r in cli])} s, peak RSS {fmt([r['rss_mb'] for r in cli], 0)} MB, "
        f"frames {cli[-1].get('frames')}, --json parses whole: "
        f"{all(r['json_parses'] for r in cli)}")
    log(f"  ffmpeg floor:       CPU {fmt([r['cpu_s'] for r in floor])} s, wall "
        f"{fmt([r['wall_s'] for r in floor])} s")
    log(f"  CPU ratio cli / floor: "
        f"{fmt([c['cpu_s'] / f['cpu_s'] for c, f in zip(cli, floor) if f['cpu_s']], 2)} "
        "(goal <= 1.2)")

    log("\n== seek ==")
    window = measure_window_seek()
    log(f"  window, 10 s steps, key to first picture of the new place (from outside): "
        f"median {fmt(window, 0)} ms over {len(window)} seeks")
    line = seek_latency(path, seconds)
    log(f"  player alone (bench-player): {line or 'bench-player not built: no figure'}")
    return 0


# --- Main -------------------------------------------------------------------

def main():
    global ARGS, TOOLS
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("command", choices=["sync", "viewer", "switch", "all"])
    parser.add_argument("--count", type=int, default=4,
                        help="recordings of the drive in 'switch'")
    parser.add_argument("--build", default="build/release")
    parser.add_argument("--cache", default="/tmp/trailview-bench")
    parser.add_argument("--runs", type=int, default=None)
    parser.add_argument("--seconds", type=int, default=None)
    parser.add_argument("--rates", default="8000,16000,22050")
    parser.add_argument("--chunk-ms", type=int, default=200,
                        help="sound chunk length of the sync recordings (the camera's: 200)")
    parser.add_argument("--mpv", action="store_true",
                        help="measure mpv's sync the same way, as a check of the method")
    parser.add_argument("--keep", action="store_true",
                        help="keep each run's probe output and audio file")
    parser.add_argument("--nice", type=int, default=-19,
                        help="niceness of the measured programs and the X server (0: as is)")
    parser.add_argument("--sync-seconds", type=int, default=30,
                        help="length of the sync recordings in 'all' (600 for drift)")
    ARGS = parser.parse_args()
    ARGS.rates = [int(r) for r in ARGS.rates.split(",") if r]
    TOOLS = outside.Tools(ARGS.build)
    outside.NICE = ARGS.nice
    missing = TOOLS.missing()
    if missing:
        warn("missing (build the release preset first):", " ".join(missing))
        return 2
    os.makedirs(ARGS.cache, exist_ok=True)
    if ARGS.command == "sync":
        ARGS.runs = ARGS.runs or 1
        ARGS.seconds = ARGS.seconds or 30
        cmd_sync()
        return 0
    if ARGS.command == "switch":
        ARGS.runs = ARGS.runs or 1
        ARGS.seconds = ARGS.seconds or 8
        cmd_switch()
        return 0
    ARGS.runs = ARGS.runs or 3
    ARGS.seconds = ARGS.seconds or 60
    if ARGS.command == "viewer":
        card, path = road_recording(ARGS.seconds)
        return viewer_vs_mpv(card, path, ARGS.seconds)
    return cmd_all()


if __name__ == "__main__":
    sys.exit(main())
