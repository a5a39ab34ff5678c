#!/usr/bin/env python3
"""Start-up of movark_desktop against a bare WebKitGTK program (the floor)
showing the same embedded main page, each on a private Xvfb screen.

usage: startup_bench.py <movark_desktop> <bare_webkit> <screen_watch> [--runs N]

What is timed: from just before the program is started to the moment the
screen reaches its settled image, i.e. the main page is loaded and painted.
screen_watch grabs the screen every few milliseconds and reports each change,
so the figure is what a user would see. A screen that keeps changing (a
blinking caret) is settled once it only cycles through the images of its last
SETTLE seconds.

The floor sets up its web context as the program does (sandbox, cache model,
data folder). The program's page holds its start-up splash while release
control and the update check run; the floor's page has no bridge and skips
it. That check gets its own line and is taken out of the ratio. Its length
depends on the network, so every start of both programs runs under the same
condition: in an empty network namespace (nothing answers, every request
fails at once) where the machine allows one.

Where the time goes comes from timing marks that both programs write only
when PLATFORM_TRACE_FILE names a file (set here for every start).

Runs alternate between the two programs after one warm-up run each (their
data and cache folders then exist, as on every start but the first), and the
best runs are compared. STARTUP_BENCH_TRACE=1 prints every screen change
and mark. The resident memory is VmRSS of the program's own
process (not its web and network processes) once the page is shown.
"""
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "whole_program"))
from harness import hermetic_env, missing_tools, start_xvfb, stop  # noqa: E402

# Seconds without a new image or mark that count as settled: longer than a
# loaded machine keeps the page still before its next paint.
SETTLE = 3.0
LIMIT = 20.0  # seconds a start may take at most


class Watcher:
    """Collects (time, hash) of every screen change from screen_watch."""

    def __init__(self, binary, env):
        self.proc = subprocess.Popen([binary, "10"], env=env, stdout=subprocess.PIPE, text=True)
        self.frames = []
        self.lock = threading.Lock()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            t, h = line.split()
            with self.lock:
                self.frames.append((float(t), h))

    def since(self, t0):
        with self.lock:
            before = [f for f in self.frames if f[0] < t0]
            after = [f for f in self.frames if f[0] >= t0]
        return (before[-1] if before else None), after

    def current(self):
        with self.lock:
            return self.frames[-1][1] if self.frames else None


def settled_at(frames, end):
    """When the screen began to show only images of its last SETTLE seconds."""
    recent = {h for t, h in frames if t >= end - SETTLE}
    last_before = [h for t, h in frames if t < end - SETTLE]
    if last_before:
        recent.add(last_before[-1])
    start = len(frames)
    while start > 0 and frames[start - 1][1] in recent:
        start -= 1
    return frames[start][0] if start < len(frames) else None


def vm_rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def read_marks(path):
    """First time of each mark in a trace file, {name: seconds}, and the time
    of its last mark (None when there is none)."""
    marks = {}
    last = None
    try:
        with open(path) as f:
            for line in f:
                stamp, _, name = line.rstrip("\n").partition(" ")
                if not name:
                    continue  # a line still being written
                last = float(stamp)
                marks.setdefault(name, last)
    except FileNotFoundError:
        pass
    return marks, last


def first_served(marks):
    served = [v for k, v in marks.items() if k.startswith("served ")]
    return min(served) if served else None


def check_window(marks):
    """(start, end) of the page's start-up check from the program's marks:
    its first update command to the answer of the update check; None when
    the page ran no check."""
    asked = [marks[m] for m in ("invoke release_control_apply", "invoke desktop_update_check") if m in marks]
    answered = marks.get("answer desktop_update_check")
    if not asked or answered is None:
        return None
    return min(asked), answered


def one_start(name, command, env, watcher, blank, run_id):
    # Start from the empty screen.
    end = time.monotonic() + 10
    while watcher.current() != blank and time.monotonic() < end:
        time.sleep(0.02)
    log = open(os.path.join(env["HOME"], "program.log"), "ab")
    trace = os.path.join(env["HOME"], f"trace-{run_id}.txt")
    env = dict(env, PLATFORM_TRACE_FILE=trace)
    t0 = time.monotonic()
    proc = subprocess.Popen(command, env=env, stdout=log, stderr=log)
    try:
        # Settled: neither the screen nor the program's marks changed for
        # SETTLE seconds since the page's first request. An empty window that
        # a loaded machine keeps blank for long never counts as the page.
        while True:
            time.sleep(0.1)
            now = time.monotonic()
            if proc.poll() is not None:
                raise RuntimeError(f"{name} ended early (exit code {proc.returncode}); see {log.name}")
            marks, last_mark = read_marks(trace)
            served = first_served(marks)
            _, frames = watcher.since(served if served is not None else t0)
            if served is not None and frames:
                if now - max(frames[-1][0], last_mark) >= SETTLE:
                    break
                if now - t0 >= LIMIT:
                    break  # still changing: settle on the cycle
            if now - t0 >= LIMIT + 10:
                raise RuntimeError(f"{name} showed no page in {LIMIT + 10:.0f} s")
        end = time.monotonic()
        shown = settled_at(frames, end)
        if os.environ.get("STARTUP_BENCH_TRACE"):
            print(f"  {name} screen changes (ms after start): "
                  + " ".join(f"{(t - t0) * 1000:.0f}" for t, _ in watcher.since(t0)[1]))
        rss = vm_rss_kib(proc.pid)
    finally:
        stop([proc])
        log.close()
    marks = {k: v - t0 for k, v in read_marks(trace)[0].items()}
    if os.environ.get("STARTUP_BENCH_TRACE"):
        print(f"  {name} marks (ms after start): "
              + ", ".join(f"{k} {v * 1000:.0f}" for k, v in sorted(marks.items(), key=lambda kv: kv[1])))
    if os.path.exists(trace):
        os.unlink(trace)
    return shown - t0, rss, marks


# Phases printed for each program: (label, from mark, to mark); "start" is the
# moment the process was started, "shown" the settled screen.
PHASES = {
    "movark_desktop": [
        ("process start to main()", "start", "main"),
        ("configuration thread", "configuration begin", "configuration end"),
        ("toolkit (GTK) start", "configuration end", "toolkit ready"),
        ("web context", "web context begin", "web context end"),
        ("set-up steps", "set-up begin", "set-up end"),
        ("to first request served", "set-up end", "first served"),
        ("page load to start-up check", "first served", "check begin"),
        ("start-up check", "check begin", "check end"),
        ("to page shown", "check end", "shown"),
    ],
    "bare_webkit": [
        ("process start to main()", "start", "main"),
        ("toolkit (GTK) start", "main", "toolkit ready"),
        ("web context", "web context begin", "web context end"),
        ("window and web view", "web context end", "window created"),
        ("to first request served", "window created", "first served"),
        ("to page shown", "first served", "shown"),
    ],
}


def timeline(marks, shown):
    """The marks a phase table reads, in ms after start."""
    points = {"start": 0.0, "shown": shown}
    points.update(marks)
    if first_served(marks) is not None:
        points["first served"] = first_served(marks)
    window = check_window(marks)
    if window:
        points["check begin"], points["check end"] = window
    return {k: v * 1000 for k, v in points.items()}


def print_phases(name, points_per_run):
    print(f"{name}: where the time goes (median of the runs, ms)")
    for label, a, b in PHASES[name]:
        spans = [p[b] - p[a] for p in points_per_run if a in p and b in p]
        at = [p[b] for p in points_per_run if b in p]
        if spans:
            print(f"  {label:30s} {statistics.median(spans):7.1f}   (ends at {statistics.median(at):7.1f})")
        else:
            print(f"  {label:30s}       -")
    if name == "movark_desktop":
        steps = sorted({k for p in points_per_run for k in p if k.startswith("step ")},
                       key=lambda k: statistics.median(p[k] for p in points_per_run if k in p))
        previous = "set-up begin"
        for step in steps:
            spans = [p[step] - p[previous] for p in points_per_run if step in p and previous in p]
            print(f"    {step[5:]:28s} {statistics.median(spans):7.1f}")
            previous = step


def offline_prefix():
    """A command prefix that runs a program in an empty network namespace, or
    [] when the machine does not allow one."""
    try:
        ok = subprocess.run(["unshare", "--net", "true"], stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, timeout=10).returncode == 0
    except (OSError, subprocess.TimeoutExpired):
        ok = False
    return ["unshare", "--net"] if ok else []


def load_text():
    with open("/proc/loadavg") as f:
        one, five, fifteen = f.read().split()[:3]
    return f"load average {one} / {five} / {fifteen} on {os.cpu_count()} cores"


def main():
    args = sys.argv[1:]
    runs = 7
    if "--runs" in args:
        i = args.index("--runs")
        runs = int(args[i + 1])
        del args[i:i + 2]
    if len(args) != 3:
        print(__doc__)
        return 2
    missing = missing_tools("Xvfb")
    if missing or not all(os.access(a, os.X_OK) for a in args):
        print("startup: unavailable (needs Xvfb and the built programs)")
        return 0
    programs = {"movark_desktop": os.path.abspath(args[0]), "bare_webkit": os.path.abspath(args[1])}
    tmp = tempfile.mkdtemp(prefix="movark-startup-")
    procs = []
    try:
        display_env = hermetic_env(os.path.join(tmp, "x"))
        procs.append(start_xvfb(display_env))
        envs = {}
        for name in programs:
            home = os.path.join(tmp, name)
            os.makedirs(home)
            envs[name] = hermetic_env(home)
            envs[name]["DISPLAY"] = display_env["DISPLAY"]
        watcher = Watcher(os.path.abspath(args[2]), display_env)
        procs.append(watcher.proc)
        end = time.monotonic() + 10
        while watcher.current() is None and time.monotonic() < end:
            time.sleep(0.02)
        blank = watcher.current()
        if blank is None:
            raise RuntimeError("screen_watch reports nothing")

        prefix = offline_prefix()
        print("network: " + ("none for every start (empty network namespace; requests fail at once)"
                             if prefix else "as the machine has it for every start (no network namespace allowed)"))
        print("machine: " + load_text() + " at the start", flush=True)
        times = {name: [] for name in programs}
        rss = {name: [] for name in programs}
        points = {name: [] for name in programs}
        checks = []
        for name, binary in programs.items():
            one_start(name, prefix + [binary], envs[name], watcher, blank, "warm-up")
        for r in range(runs):
            order = list(programs)
            random.shuffle(order)
            for name in order:
                t, m, marks = one_start(name, prefix + [programs[name]], envs[name], watcher, blank, r)
                p = timeline(marks, t)
                points[name].append(p)
                rss[name].append(m)
                check = 0.0
                if name == "movark_desktop":
                    check = (p["check end"] - p["check begin"]) / 1000 if "check end" in p else 0.0
                    checks.append(check)
                times[name].append(t - check)
                print(f"run {r + 1}/{runs} {name:15s} shown after {t * 1000:7.1f} ms"
                      + (f" (start-up check {check * 1000:6.1f} ms)" if name == "movark_desktop" else "")
                      + f", VmRSS {m / 1024:6.1f} MiB", flush=True)
        print("machine: " + load_text() + " at the end")

        for name in programs:
            print_phases(name, points[name])
        for name in programs:
            what = "without the start-up check" if name == "movark_desktop" else ""
            print(f"{name:15s} best {min(times[name]) * 1000:7.1f} ms, median "
                  f"{statistics.median(times[name]) * 1000:7.1f} ms {what}; VmRSS median "
                  f"{statistics.median(rss[name]) / 1024:6.1f} MiB")
        with_check = [p["shown"] / 1000 for p in points["movark_desktop"]]
        print(f"startup splash: release control + update check (network: {'none' if prefix else 'as is'}) "
              f"median {statistics.median(checks) * 1000:.1f} ms, best {min(checks) * 1000:.1f} ms; "
              f"start to page shown with it: best {min(with_check) * 1000:.1f} ms "
              f"= {min(with_check) / min(times['bare_webkit']):.3f} x the floor")
        ratio = min(times["movark_desktop"]) / min(times["bare_webkit"])
        print(f"startup: start to main page shown, movark_desktop / bare WebKitGTK = {ratio:.3f} (aim <= 1.1); "
              f"movark_desktop VmRSS after load {statistics.median(rss['movark_desktop']) / 1024:.1f} MiB")
        return 0
    finally:
        stop(procs)
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
