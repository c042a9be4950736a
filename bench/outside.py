"""Watching a player from outside: a private X server, the real programs
started as a user would start them, the screen and SDL's disk audio output
stamped with CLOCK_MONOTONIC by bench-screen-probe, and the arithmetic that
turns those stamps into figures. Used by viewer_bench.py."""

import math
import os
import shutil
import signal
import statistics
import subprocess
import tempfile
import time


# Niceness of everything measured (the programs and the X server), so that
# a busy machine disturbs them less; set by the bench script.
NICE = 0


def niced(argv):
    return ["nice", "-n", str(NICE)] + list(argv) if NICE else list(argv)


def log(*args):
    print(*args, flush=True)


def warn(*args):
    import sys
    print(*args, file=sys.stderr, flush=True)


class Tools:
    """The programs of one build folder."""

    def __init__(self, build):
        self.bin = os.path.join(os.path.abspath(build), "bin")
        self.viewer = os.path.join(self.bin, "trailview")
        self.cli = os.path.join(self.bin, "trailview-cli")
        self.mkrec = os.path.join(self.bin, "trailview-mkrec")
        self.probe = os.path.join(self.bin, "bench-screen-probe")
        self.preload = os.path.join(self.bin, "bench-unbuffered-audio.so")

    def missing(self):
        return [p for p in (self.viewer, self.cli, self.mkrec, self.probe, self.preload)
                if not os.path.exists(p)]


# --- Processes --------------------------------------------------------------

def cpu_seconds_of_tree(pid):
    """utime+stime of pid and its live descendants, and of the children they
    have already waited for, in seconds. None when pid is gone."""
    tick = os.sysconf("SC_CLK_TCK")
    total = 0.0
    found = False
    for p in [pid] + descendants(pid):
        try:
            with open(f"/proc/{p}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        found = True
        # Fields after the name: state is 0, utime 11, stime 12, cutime 13, cstime 14.
        total += sum(int(fields[i]) for i in (11, 12, 13, 14)) / tick
    return total if found else None


def rss_mb_of_tree(pid):
    total = 0
    for p in [pid] + descendants(pid):
        try:
            with open(f"/proc/{p}/status") as f:
                for line in f:
                    if line.startswith("VmRSS:"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total / 1024.0


def descendants(pid):
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                ppid = int(f.read().rsplit(")", 1)[1].split()[1])
        except (OSError, ValueError, IndexError):
            continue
        children.setdefault(ppid, []).append(int(entry))
    out = []
    stack = [pid]
    while stack:
        for c in children.get(stack.pop(), []):
            out.append(c)
            stack.append(c)
    return out


def run_measured(argv, env=None, stdout_path=None):
    """Runs a program to its end; its CPU seconds (user + system, its own
    children included), wall seconds, peak memory (MB) and exit status."""
    out = stdout_path or os.devnull
    argv = niced(argv)
    start = time.monotonic()
    pid = os.posix_spawnp(argv[0], argv, env or dict(os.environ), file_actions=[
        (os.POSIX_SPAWN_OPEN, 1, out, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644),
        (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0)])
    _, status, usage = os.wait4(pid, 0)
    return {"cpu_s": usage.ru_utime + usage.ru_stime, "wall_s": time.monotonic() - start,
            "rss_mb": usage.ru_maxrss / 1024.0,
            "ok": os.WIFEXITED(status) and os.WEXITSTATUS(status) == 0}


def exited(pid):
    """Whether a child has ended, without collecting it."""
    info = os.waitid(os.P_PID, pid, os.WEXITED | os.WNOHANG | os.WNOWAIT)
    return info is not None


def stop(proc, timeout=5):
    """Ends a process this bench started, by its id: SIGTERM, then SIGKILL."""
    if proc is None or proc.poll() is not None:
        return
    proc.send_signal(signal.SIGTERM)
    try:
        proc.wait(timeout)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


class Display:
    """A private Xvfb with a black root window, so the first thing painted
    shows."""

    def __init__(self, width=1280, height=1024):
        self.number = None
        self.proc = None
        for n in range(140, 200):
            if not os.path.exists(f"/tmp/.X11-unix/X{n}") and not os.path.exists(f"/tmp/.X{n}-lock"):
                self.number = n
                break
        if self.number is None:
            raise RuntimeError("no free X display number")
        self.name = f":{self.number}"
        self.proc = subprocess.Popen(niced(
            ["Xvfb", self.name, "-screen", "0", f"{width}x{height}x24", "-br", "-nolisten", "tcp"]),
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 10
        while not os.path.exists(f"/tmp/.X11-unix/X{self.number}"):
            if time.monotonic() > deadline or self.proc.poll() is not None:
                raise RuntimeError("Xvfb did not start")
            time.sleep(0.05)
        time.sleep(0.2)

    def env(self, extra=None):
        env = dict(os.environ)
        env["DISPLAY"] = self.name
        env.update(extra or {})
        return env

    def key(self, key, at=None):
        """Presses a key in the window under the pointer (no window manager:
        focus follows the pointer). Returns the time (s) by which the X
        server has the key: when xdotool, which sends it last, has ended."""
        if at:
            subprocess.run(["xdotool", "mousemove", str(at[0]), str(at[1])], env=self.env(),
                           check=False)
        subprocess.run(["xdotool", "key", key], env=self.env(), check=False)
        return time.monotonic()

    def close(self):
        stop(self.proc)


class Probe:
    """bench-screen-probe watch, its output collected in a file."""

    def __init__(self, tools, display, regions=(), file=None, window=False):
        args = [tools.probe, "watch"]
        for r in regions:
            args += ["--region", ",".join(str(v) for v in r)]
        if file:
            args += ["--file", file]
        if window:
            args.append("--window")
        fd, self.path = tempfile.mkstemp(prefix="trailview-probe-", suffix=".txt")
        # The probe appends; reading goes through a file of its own, so the
        # two never share a file position.
        with os.fdopen(fd, "w") as out:
            self.proc = subprocess.Popen(args, env=display.env(), stdout=out,
                                         stderr=subprocess.DEVNULL)

    def lines(self):
        with open(self.path) as f:
            text = f.read()
        # The last line may still be half written.
        complete = text[: text.rfind("\n") + 1]
        return [line.split() for line in complete.splitlines() if line.strip()]

    def finish(self):
        stop(self.proc)
        lines = self.lines()
        os.unlink(self.path)
        return lines


def locate_flashing(tools, display, seconds=3.5):
    """Rectangles of the screen that flash, largest first."""
    out = subprocess.run([tools.probe, "locate", "--seconds", str(seconds)], env=display.env(),
                         capture_output=True, text=True, check=False).stdout
    return [tuple(int(v) for v in line.split()[1:5]) for line in out.splitlines()
            if line.startswith("rect ")]


def centre(rect, size=32):
    x, y, w, h = rect
    s = min(size, w, h)
    return (x + (w - s) // 2, y + (h - s) // 2, s, s)


# --- Recordings -------------------------------------------------------------

def make_card(tools, folder, name, options):
    """A card folder holding one recording; returns its path."""
    driving = os.path.join(folder, "DRIVING")
    os.makedirs(driving, exist_ok=True)
    path = os.path.join(driving, name)
    if not os.path.exists(path):
        subprocess.run([tools.mkrec, "file", path + ".part"] + options, check=True,
                       stdout=subprocess.DEVNULL)
        os.rename(path + ".part", path)
    return path


# --- Analysis ---------------------------------------------------------------

def flash_onsets(lines, region=0, high=180, low=120):
    """Times at which the region turned white after being dark."""
    onsets = []
    dark = False
    for f in lines:
        if f[0] != "region" or int(f[1]) != region:
            continue
        t, mean = float(f[2]), float(f[3])
        if mean < low:
            dark = True
        elif mean > high and dark:
            onsets.append(t)
            dark = False
    return onsets


def file_writes(lines):
    """(time, size) of every growth of the audio file since it was last
    created: SDL starts the file again each time the device is opened (the
    player opens it again for each recording's format)."""
    writes = []
    for f in lines:
        if f[0] == "file" and int(f[2]) >= 0:
            t, size = float(f[1]), int(f[2])
            if writes and size < writes[-1][1]:
                writes = []
            writes.append((t, size))
    return writes


def beep_onsets(raw, bits, channels, rate, quiet_ms=10):
    """Sample indices where a beep starts: the first loud sample after at
    least quiet_ms of silence, in the device's output."""
    import array
    width = bits // 8
    frame = width * channels
    if bits == 16:
        samples = array.array("h")
        samples.frombytes(raw[: len(raw) // 2 * 2])
        values = samples[::channels]
        threshold = 1600
        loud = [abs(v) > threshold for v in values]
    else:
        values = raw[::frame]
        loud = [abs(v - 128) > 6 for v in values]
    need = max(1, rate * quiet_ms // 1000)
    onsets = []
    quiet = need
    for i, is_loud in enumerate(loud):
        if is_loud:
            if quiet >= need:
                onsets.append(i)
            quiet = 0
        else:
            quiet += 1
    return onsets, frame


def byte_times(writes, offsets, byte_rate):
    """Wall time (ms) at which each byte offset is heard. SDL writes a
    device period each time the device asks for one; like a double-buffered
    sound card, the device is taken to play it when the period before it
    has played, one period after the write (players reckon with that
    latency: mpv measured this way is within a few ms of 0). Bytes later in
    a period play later by their share of it."""
    sizes = [s for _, s in writes]
    steps = [b - a for a, b in zip(sizes, sizes[1:]) if b > a]
    period = statistics.median(steps) if steps else 0
    import bisect
    out = []
    for b in offsets:
        i = bisect.bisect_right(sizes, b)
        if i >= len(writes):
            out.append(None)
            continue
        t, size = writes[i]
        # The last period of this write starts period bytes before its end
        # and is heard a period after the write.
        out.append(t + (b - (size - 2 * period)) * 1000.0 / byte_rate)
    return out, period


def mark_numbers(positions, unit):
    """The whole second each mark stands for, counted from the first: a
    gap of about n units is n seconds, so a lost mark (a dropped flash)
    does not shift the ones after it."""
    if not positions:
        return []
    numbers = [0]
    for a, b in zip(positions, positions[1:]):
        numbers.append(numbers[-1] + max(1, round((b - a) / unit)))
    return numbers


def pair_marks(sound, sound_samples, rate, picture):
    """(picture time, sound - picture) for each second that has both a
    beep and a flash, and how many pairs were left out as misnumbered.
    With as many beeps as flashes the k-th goes with the k-th. Otherwise
    beeps are numbered by their distance in the device's samples, flashes by
    their distance in time against the usual gap between them (the
    picture's pace follows the sound device, which may run slow). A flash
    late by more than half a gap numbers the ones after it wrong: a pair
    more than half a second from the median offset stands for marks of two
    different seconds and is left out."""
    beeps = {}
    flashes = {}
    if len(sound) == len(picture):
        # Nothing lost: the k-th of each, whatever the pace.
        beeps = dict(enumerate(sound))
        flashes = dict(enumerate(picture))
    else:
        for n, t in zip(mark_numbers(sound_samples, rate), sound):
            beeps.setdefault(n, t)
        gaps = sorted(b - a for a, b in zip(picture, picture[1:]))
        for n, t in zip(mark_numbers(picture, gaps[len(gaps) // 2] if gaps else 1000), picture):
            flashes.setdefault(n, t)
    beeps = {n: t for n, t in beeps.items() if t is not None}
    pairs = [(flashes[n], beeps[n] - flashes[n]) for n in sorted(beeps) if n in flashes]
    if not pairs:
        return pairs, 0
    middle = statistics.median(o for _, o in pairs)
    # The first mark of one kind lost (the window not yet up, say) numbers
    # that kind from the next second: every offset is then off by about a
    # whole gap. An offset that close to a gap is that, not a lag, so the
    # numbering is shifted back by the whole seconds.
    gap = statistics.median(b - a for a, b in zip(picture, picture[1:])) if len(picture) > 1 else 1000
    shift = round(middle / gap) if abs(middle) > 0.8 * gap else 0
    if shift:
        pairs = [(flashes[n], beeps[n - shift] - flashes[n]) for n in sorted(flashes)
                 if n - shift in beeps]
        if not pairs:
            return pairs, 0
        middle = statistics.median(o for _, o in pairs)
    kept = [p for p in pairs if abs(p[1] - middle) <= 500]
    return kept, len(pairs) - len(kept)


def wait_quiet(probe, since_ms, seconds, quiet_ms=3000):
    """Waits while the first region keeps showing new pictures: at least
    half the recording's length, at most twice it."""
    deadline = time.monotonic() + 2 * seconds + 20
    while time.monotonic() < deadline:
        time.sleep(0.5)
        now = time.monotonic() * 1000
        shown = [float(f[2]) for f in probe.lines() if f[0] == "region" and f[1] == "0"]
        last = shown[-1] if shown else since_ms
        if now - since_ms > seconds * 500 and now - last > quiet_ms:
            return


def offset_stats(pairs):
    if len(pairs) < 2:
        return None
    ts = [p[0] for p in pairs]
    os_ = [p[1] for p in pairs]
    mean = statistics.fmean(os_)
    sd = statistics.pstdev(os_)
    tm = statistics.fmean(ts)
    sxx = sum((t - tm) ** 2 for t in ts)
    slope = sum((t - tm) * (o - mean) for t, o in zip(ts, os_)) / sxx if sxx else 0.0
    return {"n": len(os_), "mean": mean, "median": statistics.median(os_), "sd": sd,
            "min": min(os_), "max": max(os_),
            "drift_ms_per_min": slope * 60000.0}


def summary(values):
    if not values:
        return "n/a"
    if len(values) == 1:
        return f"{values[0]:.2f}"
    return f"{statistics.median(values):.2f} (runs: {', '.join(f'{v:.2f}' for v in values)})"


def scratch(prefix):
    return tempfile.mkdtemp(prefix=prefix)


def remove(path):
    shutil.rmtree(path, ignore_errors=True)


def isfinite(x):
    return x is not None and math.isfinite(x)
