#!/usr/bin/env python3
"""Idle stress: the real program (local build) under Xvfb, its own process
watched while bursts of page traffic alternate with idle spells, to catch a
crash of the program's own process (not the web process) that shows up only
after a quiet while (the engine frees its script state after ~10 s unused).

usage: idle_stress.py <local build's movark_desktop> <fixtures dir> <server.mjs>
                      [--cycles N] [--idle MIN,MAX] [--seed S] [--keep-cores DIR]

Each cycle is a burst, then an idle spell of MIN..MAX seconds (default 5..30)
without any input. A burst, driven through WebKitWebDriver attached to the
program (so a new session can be made when a page process dies):
  - bridge calls of every kind and size: small records, uploads of 1 MiB,
    a refusal naming a command of 1 MiB (no command answers a record that
    large), refused and malformed calls, commands answered from the worker
    and blocking pools (a stored session, a sign-out, an update check);
  - events from the program to the page, small and ~1 MiB, through a
    listener of the page;
  - then, by turn: nothing more; the page reloaded while answers are still on
    their way; the page's process killed (SIGKILL) while answers are on their
    way, the program left to recover (its built-in page's reload button when
    the process died again soon).
The program runs with core dumps on in a folder of its own; when it ends by
itself the run fails (exit 1) with a clear line, and the stack of every thread
is read from the core with gdb when one was written. A call answered wrongly
(a refusal resolved, a small record refused) fails the run too.
The local service (tests/fake-service) answers the page, in a network
namespace of the run's own where the system lets it make one.
"""
import glob
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "tests", "whole_program"))
from attached import AttachedProgram  # noqa: E402
from harness import (MAIN_URL, WebDriverError, click, hermetic_env, missing_tools, page_ready,  # noqa: E402
                     port_lock, present, stop, wait_until)
from orders_bench import build_port, in_own_network, load_text, start_service  # noqa: E402

CRASH_URL = "zozavaza://localhost/__crashed/index.html"
ENDINGS = ("stay", "reload", "kill")
BIG = 1 << 20

# One burst in the page. Resolves with a summary; `late` leaves the last
# calls (uploads, pool commands) on their way and resolves at once, for
# the caller to reload the page or kill its process under them.
BURST = r"""
const done = arguments[arguments.length - 1];
const late = arguments[0];
const N = window.__native__;
const big = 'x'.repeat(%(big)d);
const user = {id: 'stress', name: 'Stress', email: 'stress@example.com', role: 'owner',
              isActive: true, createdAt: '2026-01-01T00:00:00.000Z'};
const logout = () => N.invoke('auth_logout', {payload: {apiBaseUrl: 'https://nowhere.invalid'}});
const wrong = [];
const expect = (p, ok, what) => p.then(
  (v) => { if (!ok) wrong.push(what + ' resolved'); return v; },
  (e) => { if (ok) wrong.push(what + ' refused: ' + String(e).slice(0, 200)); });
(async () => {
  let events = 0, eventChars = 0;
  const unlisten = await N.listen('stress', (e) => {
    events++;
    eventChars += typeof e.payload === 'string' ? e.payload.length : 1;
  });
  const calls = [];
  const small = ['app_version', 'app_platform', 'device_label', 'ui_patch_status', 'auth_get'];
  for (let i = 0; i < 60; i++) calls.push(expect(N.invoke(small[i %% small.length]), true, small[i %% small.length]));
  calls.push(expect(N.invoke('no_such_command'), false, 'an unknown command'));
  calls.push(expect(N.invoke('auth_clear'), false, 'a refused command'));
  calls.push(expect(N.invoke('auth_set', {payload: 5}), false, 'a wrong argument'));
  calls.push(expect(N.invoke('x'.repeat(%(big)d)), false, 'a 1 MiB command name'));
  for (let i = 0; i < 12; i++) calls.push(expect(N.emit('stress', i %% 4 === 0 ? big : 'e' + i), true, 'an event'));
  // No command answers a record of 1 MiB; the largest values cross the other
  // way (an upload of 1 MiB) and as a refusal naming a 1 MiB command.
  const upload = btoa('u'.repeat(786432));
  for (let i = 0; i < 4; i++) {
    calls.push(N.invoke('ui_patch_put_object', {sha256: '0'.repeat(64), data: upload}).then(() => {}, () => {}));
  }
  calls.push(expect(N.invoke('auth_set', {payload: {user, token: 'stress-token'}}), true, 'storing a session'));
  calls.push(expect(N.invoke('desktop_update_check'), true, 'an update check'));
  calls.push(expect(logout(), true, 'signing out'));
  if (late) {
    unlisten();
    done({late: true});
    return;
  }
  await Promise.all(calls);
  // Events come in order after the emits' answers; give the last ones a moment.
  const until = performance.now() + 10000;
  while (events < 12 && performance.now() < until) await new Promise((r) => setTimeout(r, 50));
  unlisten();
  done({calls: calls.length, events, eventChars, wrong});
})().catch((e) => done({wrong: ['the burst failed: ' + String(e && e.message || e)]}));
""" % {"big": BIG}


class Crashed(Exception):
    pass


class Program(AttachedProgram):
    """The attached program, started in `cwd` with core dumps on (the shell
    hands its own process over to the program)."""

    def __init__(self, binary, env, cwd):
        super().__init__(binary, env, prefix=["sh", "-c", 'ulimit -c unlimited && cd "$0" && exec "$@"', cwd])

    def alive(self):
        return self.program.poll() is None


def ended_text(code):
    if code is not None and code < 0:
        try:
            return f"killed by signal {signal.Signals(-code).name}"
        except ValueError:
            return f"killed by signal {-code}"
    return f"exit code {code}"


def core_stack(binary, cwd):
    cores = sorted(glob.glob(os.path.join(cwd, "core*")), key=os.path.getmtime)
    if not cores:
        return None, "no core file was written (see /proc/sys/kernel/core_pattern)"
    if not shutil.which("gdb"):
        return cores[-1], "gdb is missing: no stack"
    out = subprocess.run(["gdb", "-batch", "-nx", "-ex", "set pagination off", "-ex", "bt 40",
                          "-ex", "thread apply all bt 12", binary, cores[-1]],
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=300).stdout
    noise = ("[New LWP", "warning:", "[Thread debugging", "Using host libthread_db")
    return cores[-1], "\n".join(line for line in out.splitlines() if line and not line.startswith(noise))


def check_alive(p, where):
    if not p.alive():
        raise Crashed(f"{where}: the program ended by itself ({ended_text(p.program.returncode)})")


def settle_page(p, d):
    """Waits for the main page after a reload or a dead page process; on the
    built-in page (the process died again soon) clicks its reload button."""
    def shown():
        check_alive(p, "waiting for the page")
        try:
            url = d.s("GET", "/url", timeout=5)
            return url == CRASH_URL or (url == MAIN_URL and page_ready(d))
        except (WebDriverError, OSError):
            return False
    wait_until("the page", shown, 90, 0.2)
    if d.s("GET", "/url", timeout=5) == CRASH_URL:
        wait_until("the built-in page", lambda: present(d, '[data-testid="crash-page-reload"]'), 30)
        click(d, '[data-testid="crash-page-reload"]')
        wait_until("the page back", lambda: shown() and d.s("GET", "/url", timeout=5) == MAIN_URL, 90, 0.2)
        return True
    return False


def kill_page(p, gone):
    live = [q for q in p.page_processes() if q not in gone]
    for pid in live:
        p.kill(pid)
        gone.add(pid)
    wait_until("a new page process", lambda: check_alive(p, "after killing the page process")
               or any(q not in gone for q in p.page_processes()), 60, 0.2)
    return p.session()


def idle(p, seconds):
    end = time.time() + seconds
    while time.time() < end:
        check_alive(p, f"idle ({seconds:.0f} s)")
        time.sleep(min(0.5, max(0.0, end - time.time())))
    check_alive(p, f"idle ({seconds:.0f} s)")


def run(binary, env, cwd, cycles, idle_range, rng):
    stats = {"cycles": 0, "calls": 0, "events": 0, "reloads": 0, "kills": 0, "crash_pages": 0,
             "idle": 0.0}
    wrong = []
    with Program(binary, env, cwd) as p:
        try:
            d = p.session()
            d.s("POST", "/timeouts", {"script": 120000})
            gone = set()
            settle_page(p, d)
            for n in range(1, cycles + 1):
                ending = ENDINGS[(n - 1) % len(ENDINGS)]
                check_alive(p, f"cycle {n}, before the burst")
                got = d.s("POST", "/execute/async", {"script": BURST, "args": [ending != "stay"]}, timeout=180)
                if ending == "stay":
                    stats["calls"] += got.get("calls", 0)
                    stats["events"] += got.get("events", 0)
                    wrong += [f"cycle {n}: {w}" for w in got.get("wrong", [])]
                    if got.get("events", 0) < 12:
                        wrong.append(f"cycle {n}: {got.get('events', 0)} of 12 events reached the page")
                elif ending == "reload":
                    d.s("POST", "/execute/sync", {"script": "setTimeout(() => location.reload(), 0); return true",
                                                  "args": []})
                    stats["reloads"] += 1
                    time.sleep(0.5)
                    stats["crash_pages"] += settle_page(p, d)
                else:
                    d = kill_page(p, gone)
                    d.s("POST", "/timeouts", {"script": 120000})
                    stats["kills"] += 1
                    stats["crash_pages"] += settle_page(p, d)
                check_alive(p, f"cycle {n}, after the burst ({ending})")
                spell = rng.uniform(*idle_range)
                print(f"idle stress: cycle {n}/{cycles} ({ending}) done, idle {spell:.0f} s", flush=True)
                idle(p, spell)
                stats["idle"] += spell
                stats["cycles"] = n
        except Crashed:
            raise
        except Exception as e:
            # A driver call cut short by the program's end is the crash itself.
            if not p.alive():
                raise Crashed(f"during cycle {stats['cycles'] + 1}: the program ended by itself "
                              f"({ended_text(p.program.returncode)})") from e
            raise
    return stats, wrong


def main():
    in_own_network()
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    args = sys.argv[1:]
    cycles, idle_range, seed, keep = 6, (5.0, 30.0), None, None
    try:
        for flag in ("--cycles", "--idle", "--seed", "--keep-cores"):
            if flag in args:
                i = args.index(flag)
                value = args[i + 1]
                del args[i:i + 2]
                if flag == "--cycles":
                    cycles = int(value)
                elif flag == "--idle":
                    low, high = (float(v) for v in value.split(","))
                    idle_range = (low, high)
                elif flag == "--seed":
                    seed = int(value)
                else:
                    keep = os.path.abspath(value)
    except (IndexError, ValueError):
        args = []
    if len(args) != 3 or cycles < 1 or not 0 <= idle_range[0] <= idle_range[1]:
        print(__doc__)
        return 2
    binary, fixtures, server = (os.path.abspath(a) for a in args)
    if missing_tools("Xvfb", "WebKitWebDriver", "node") or not os.access(binary, os.X_OK):
        print("idle stress: unavailable (needs Xvfb, WebKitWebDriver and the local build)")
        return 0
    port = build_port(os.path.dirname(os.path.dirname(binary)))
    if not port:
        print("idle stress: unavailable (the program is not a local build with its own service port)")
        return 0
    seed = seed if seed is not None else random.randrange(1 << 30)
    rng = random.Random(seed)
    tmp = tempfile.mkdtemp(prefix="movark-idle-")
    cwd = os.path.join(tmp, "cwd")
    os.makedirs(cwd)
    procs = []
    start = time.time()
    print(f"machine: {load_text()} at the start; idle stress: {cycles} cycles, idle {idle_range[0]:.0f}-"
          f"{idle_range[1]:.0f} s, seed {seed}", flush=True)
    try:
        env = hermetic_env(os.path.join(tmp, "home"))
        # Outside a network namespace of its own the port is shared with the
        # local build's whole-program tests; inside, runs can go side by side.
        lock = None if os.environ.get("ORDERS_BENCH_OWN_NETWORK") else port_lock(port)
        try:
            with open(os.path.join(tmp, "service.log"), "a") as log:
                procs.append(start_service(server, fixtures, port, 0, log))
            try:
                stats, wrong = run(binary, env, cwd, cycles, idle_range, rng)
            except Crashed as e:
                print(f"idle stress: FAILED, {e} after {time.time() - start:.0f} s", flush=True)
                core, stack = core_stack(binary, cwd)
                if core and keep:
                    os.makedirs(keep, exist_ok=True)
                    kept = os.path.join(keep, f"core-{int(time.time())}")
                    shutil.move(core, kept)
                    print(f"idle stress: core kept at {kept}", flush=True)
                print(f"idle stress: stack from {core or 'no core'}:\n{stack}", flush=True)
                return 1
        finally:
            stop_all(procs)
            if lock:
                lock.close()
        print(f"idle stress: {stats['cycles']} cycles in {time.time() - start:.0f} s ({stats['idle']:.0f} s idle): "
              f"{stats['calls']} calls answered, {stats['events']} events, "
              f"{stats['reloads']} reloads and {stats['kills']} dead page processes under answers on their way "
              f"({stats['crash_pages']} recovered through the built-in page); the program did not crash", flush=True)
        if wrong:
            print("idle stress: FAILED, calls answered wrongly:\n  " + "\n  ".join(wrong[:20]), flush=True)
            return 1
        print(f"machine: {load_text()} at the end")
        return 0
    finally:
        stop_all(procs)
        shutil.rmtree(tmp, ignore_errors=True)


def stop_all(procs):
    stop(procs)
    procs.clear()


if __name__ == "__main__":
    sys.exit(main())
