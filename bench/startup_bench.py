#!/usr/bin/env python3
"""Start-up of movark_desktop against a bare WebKitGTK program (the floor)
showing the same embedded main page, each on a private Xvfb screen.

usage: startup_bench.py <movark_desktop> <bare_webkit> <screen_watch> [--runs N]

What is timed: from just before the program is started to the moment the
screen reaches its settled image, i.e. the main page is loaded and painted.
Neither program is changed or flagged for this: screen_watch grabs the screen
every few milliseconds and reports each change, so the figure is what a user
would see. A screen that keeps changing (a blinking caret) is settled once
it only cycles through the images of its last SETTLE seconds.

Runs alternate between the two programs after one warm-up run each (their
data and cache folders then exist, as on every start but the first), and the
best runs are compared. STARTUP_BENCH_TRACE=1 prints every screen change. The resident memory is VmRSS of the program's own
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

# Seconds without a new image that count as settled: longer than a loaded
# machine keeps a fresh window blank before the page paints.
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


def one_start(name, binary, env, watcher, blank):
    # Start from the empty screen.
    end = time.monotonic() + 10
    while watcher.current() != blank and time.monotonic() < end:
        time.sleep(0.02)
    log = open(os.path.join(env["HOME"], "program.log"), "ab")
    t0 = time.monotonic()
    proc = subprocess.Popen([binary], env=env, stdout=log, stderr=log)
    try:
        while True:
            time.sleep(0.1)
            now = time.monotonic()
            if proc.poll() is not None:
                raise RuntimeError(f"{name} ended early (exit code {proc.returncode}); see {log.name}")
            _, frames = watcher.since(t0)
            changes = [t for t, _ in frames]
            if changes and now - changes[-1] >= SETTLE:
                break
            if changes and now - t0 >= LIMIT:
                break  # still changing: settle on the cycle
            if now - t0 >= LIMIT + 10:
                raise RuntimeError(f"{name} showed nothing in {LIMIT + 10:.0f} s")
        end = time.monotonic()
        shown = settled_at(frames, end)
        if os.environ.get("STARTUP_BENCH_TRACE"):
            print(f"  {name} screen changes (ms after start): "
                  + " ".join(f"{(t - t0) * 1000:.0f}" for t, _ in frames))
        rss = vm_rss_kib(proc.pid)
    finally:
        stop([proc])
        log.close()
    return shown - t0, rss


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

        times = {name: [] for name in programs}
        rss = {name: [] for name in programs}
        for name, binary in programs.items():
            one_start(name, binary, envs[name], watcher, blank)  # warm-up
        for r in range(runs):
            order = list(programs)
            random.shuffle(order)
            for name in order:
                t, m = one_start(name, programs[name], envs[name], watcher, blank)
                times[name].append(t)
                rss[name].append(m)
                print(f"run {r + 1}/{runs} {name:15s} shown after {t * 1000:7.1f} ms, VmRSS {m / 1024:6.1f} MiB",
                      flush=True)

        for name in programs:
            print(f"{name:15s} best {min(times[name]) * 1000:7.1f} ms, median "
                  f"{statistics.median(times[name]) * 1000:7.1f} ms; VmRSS median "
                  f"{statistics.median(rss[name]) / 1024:6.1f} MiB")
        ratio = min(times["movark_desktop"]) / min(times["bare_webkit"])
        print(f"startup: start to main page shown, movark_desktop / bare WebKitGTK = {ratio:.3f} (aim <= 1.1); "
              f"movark_desktop VmRSS after load {statistics.median(rss['movark_desktop']) / 1024:.1f} MiB")
        return 0
    finally:
        stop(procs)
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
