#!/usr/bin/env python3
"""Memory over a working day: the real program (local build) signed in opens
every panel page of two businesses, switching business between them, round
after round, against the floor: the bare WebKitGTK program (bare_webkit, set
up as the program's web context is) showing a plain page on the same screen,
measured in the same run. Both are driven under Xvfb; the program through
WebKitWebDriver, with the local service as its service.

usage: memory_day_bench.py <local build's movark_desktop> <bare_webkit> <fixtures dir> <server.mjs>
                           [--rounds N] [--warm-up N]

After each round (and a short settle) the web process's memory is read:
VmRSS, and PSS from smaps_rollup where the system lets us read it. The
growth is taken on VmRSS (PSS also moves with what other programs on the
machine share of the engine's libraries); it is the median slope over the last five rounds' steps (six
readings, Theil-Sen), as % of their median a round: one noisy reading
moves it less than the end points would. The total is the sum over the program's
processes (its own, the web and network processes and the sandbox's
helpers), PSS where readable (shared pages counted once), read three times
after the rounds; the median counts. The floor's is read the same way.
Warm-up rounds (not counted in the growth) fill the caches a day starts with.

Beside the floor, the browser a user would otherwise use goes through the same
day in the same run (bench/support/browser_peer.py: a full Chromium on the
same screen, the same export against a fresh start of the same service); its
processes are summed the same way and shown by kind (browser, renderer, gpu,
utility, zygote), as the program's are (UI, web, network).
"""
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "whole_program"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "support"))
from harness import (hermetic_env, mark_tours_seen, missing_tools, page_ready, port_lock, present,  # noqa: E402
                     start_xvfb, stop, type_into, click, wait_until)
from orders_bench import Browser, browser_ready, build_port, in_own_network, load_text, start_service  # noqa: E402
import browser_peer  # noqa: E402

BUSINESSES = 2
GROWTH_ROUNDS = 5
PAGE_LIMIT = 10.0  # seconds a page may take to settle before the round goes on
SETTLE = 1.5  # seconds after a round before reading memory
QUIET = 15.0  # seconds without input after the rounds before the second reading
FLOOR_PAGE = "data:text/html;charset=utf-8,<!doctype html><title>floor</title><p>floor</p>"

SETTLED = """
const id = %s;
const button = document.querySelector('[data-testid="sidebar-entries"] [data-page="' + id + '"]');
const slot = document.querySelector('[data-panel-slot="' + id + '"]');
const cover = document.querySelector('[data-panel-cover]');
return !!button && button.getAttribute('aria-current') === 'page' && !!slot
  && !slot.querySelector('[data-route-loading]') && (!cover || cover.style.display === 'none');
"""

SWITCH = """
const box = document.querySelector('[data-testid="business-select"]');
const setter = Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set;
setter.call(box, %s);
box.dispatchEvent(new Event('change', { bubbles: true }));
return true;
"""


def tree(root_exe):
    """Pids of the processes running root_exe and all their descendants."""
    want = os.path.realpath(root_exe)
    parent, roots = {}, set()
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/stat") as f:
                parent[pid] = f.read().rsplit(")", 1)[1].split()[1]
            if os.path.realpath(f"/proc/{pid}/exe") == want:
                roots.add(pid)
        except OSError:
            continue
    out = []
    for pid in parent:
        up, seen = pid, 0
        while up in parent and up not in roots and seen < 64:
            up, seen = parent[up], seen + 1
        if up in roots:
            out.append(pid)
    return out


def is_web_process(pid):
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            return b"WebKitWebProcess" in f.read()
    except OSError:
        return False


def memory(root_exe):
    """{"web_rss", "web_pss", "total"} in KiB: the largest web process under
    root_exe and the sum over all its processes (PSS, else RSS where PSS is
    unreadable); "pss" says whether every process gave PSS."""
    pids = tree(root_exe)
    web = max((p for p in pids if is_web_process(p)), key=lambda p: browser_peer.kib(f"/proc/{p}/status", "VmRSS") or 0,
              default=None)
    total, all_pss = 0, True
    for p in pids:
        pss = browser_peer.kib(f"/proc/{p}/smaps_rollup", "Pss")
        if pss is None:
            all_pss = False
            pss = browser_peer.kib(f"/proc/{p}/status", "VmRSS") or 0
        total += pss
    return {
        "web_rss": browser_peer.kib(f"/proc/{web}/status", "VmRSS") if web else None,
        "web_pss": browser_peer.kib(f"/proc/{web}/smaps_rollup", "Pss") if web else None,
        "total": total,
        "pss": all_pss,
    }


def kind_of(pid):
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            line = f.read()
    except OSError:
        return "other"
    for kind in (b"WebKitWebProcess", b"WebKitNetworkProcess"):
        if kind in line:
            return kind.decode()[len("WebKit"):-len("Process")].lower()
    return "other"


def processes_by_kind(root_exe):
    """(pid, kind of process: main, web, network, other) of every live process under root_exe."""
    want = os.path.realpath(root_exe)
    for p in tree(root_exe):
        try:
            yield p, "main" if os.path.realpath(f"/proc/{p}/exe") == want else kind_of(p)
        except OSError:
            continue


def breakdown(root_exe):
    """PSS (else VmRSS) in KiB per kind of process under root_exe."""
    out = {}
    for p, kind in processes_by_kind(root_exe):
        size = browser_peer.kib(f"/proc/{p}/smaps_rollup", "Pss") or browser_peer.kib(f"/proc/{p}/status", "VmRSS") or 0
        out[kind] = out.get(kind, 0) + size
    return out


GL_FILES = ("libLLVM", "_dri.so", "libgallium", "libGL", "libEGL", "libglapi")


def web_process(root_exe):
    web = [p for p in tree(root_exe) if is_web_process(p)]
    return max(web, key=lambda p: browser_peer.kib(f"/proc/{p}/status", "VmRSS") or 0, default=None)


def process_kinds(pid):
    """PSS in KiB of one process by kind of memory: its own data (script
    objects, the document, the allocators' free room), compiled script code,
    software GL (llvmpipe) and the engine's and other libraries' files."""
    out = {"data": 0, "code": 0, "gl": 0, "files": 0}
    kind = None
    try:
        with open(f"/proc/{pid}/smaps") as f:
            for line in f:
                head = line.split()
                if "-" in head[0] and len(head) >= 5 and not head[0].endswith(":"):
                    name = head[5] if len(head) > 5 else ""
                    if name.startswith("/") and not name.startswith("/memfd:"):
                        kind = "gl" if any(g in name for g in GL_FILES) else "files"
                    else:
                        kind = "code" if "x" in head[1] else "data"
                elif head[0] == "Pss:" and kind:
                    out[kind] += int(head[1])
    except OSError:
        pass
    return out


def kinds_by_process(root_exe):
    """process_kinds summed per kind of process (main, web, network) under root_exe."""
    out = {}
    for p, which in processes_by_kind(root_exe):
        sums = out.setdefault(which, {"data": 0, "code": 0, "gl": 0, "files": 0})
        for k, v in process_kinds(p).items():
            sums[k] += v
    return out


def kinds_text(kinds):
    names = {"data": "own data", "code": "compiled code", "gl": "software GL", "files": "engine and libraries"}
    return ", ".join(f"{names[k]} {v / 1024:.0f}" for k, v in kinds.items())


# What the page holds by kind (the test build's hook), read after the rounds.
PAGE_FIGURES = "return window.__movarkTest && window.__movarkTest.memory ? window.__movarkTest.memory() : null"


def page_figures_text(f):
    if not f:
        return "unavailable (not a test build)"
    pages = " ".join(f"{p['id']} {p['elements']}" for p in f["pages"])
    s = f["snapshots"]
    return (f"{f['elements']} elements; pages kept ({len(f['pages'])}, elements each): {pages}; "
            f"read cache {f['reads']['entries']} answers, {f['reads']['chars'] / 1024:.0f} KiB as JSON; "
            f"snapshots {s['memoryEntries']} in memory ({s['memoryChars'] / 1024:.0f} KiB), {s['storedEntries']} stored "
            f"({s['storedChars'] / 1024:.0f} KiB); maps {f['maps']}; images {f['images']}; "
            f"script files loaded {f['scripts']}")


def breakdown_text(parts):
    return ", ".join(f"{k} {v / 1024:.0f}" for k, v in sorted(parts.items()))


def median_memory(root_exe, reads=3, pause=1.0):
    taken = []
    for i in range(reads):
        if i:
            time.sleep(pause)
        taken.append(memory(root_exe))
    return {
        "parts": breakdown(root_exe),
        "total": statistics.median(m["total"] for m in taken),
        "web_rss": statistics.median(m["web_rss"] or 0 for m in taken),
        "pss": all(m["pss"] for m in taken),
    }


def growth_per_round(values):
    """The median slope over every pair of values (Theil-Sen), as % of the
    median value a step: one reading caught before or after a collection of
    the page's heap moves it little."""
    slopes = [(values[j] - values[i]) / (j - i) for i in range(len(values)) for j in range(i + 1, len(values))]
    return 100.0 * statistics.median(slopes) / statistics.median(values)


def sign_in(d, ready=page_ready):
    wait_until("the sign-in screen", lambda: ready(d), 90)
    mark_tours_seen(d)
    type_into(d, 'input[type="email"]', "ayse@example.com")
    type_into(d, 'input[autocomplete="current-password"]', "dogru-sifre")
    click(d, 'button[type="submit"]')
    wait_until("the panel", lambda: present(d, '[data-testid="panel"]'), 60)
    wait_until("the business list", lambda: d.eval(
        "document.querySelectorAll('[data-testid=\"business-select\"] option').length") >= BUSINESSES, 60)


def page_ids(d):
    return d.eval("Array.from(document.querySelectorAll('[data-testid=\"sidebar-entries\"] [data-page]'))"
                  ".map((b) => b.getAttribute('data-page'))")


def settled(d, page):
    return d.s("POST", "/execute/sync", {"script": SETTLED % repr(page), "args": []})


def one_round(d, businesses):
    """Opens every page of each business; returns the pages that did not settle in time."""
    late = []
    for business in businesses:
        d.s("POST", "/execute/sync", {"script": SWITCH % repr(business), "args": []})
        wait_until("the business switch", lambda: d.eval(
            "document.querySelector('[data-testid=\"business-select\"]').value") == business, 30)
        time.sleep(0.3)  # the sidebar's entries follow the new business's type
        for page in page_ids(d):
            d.s("POST", "/execute/sync", {"script": "document.querySelector('[data-testid=\"sidebar-entries\"] "
                                          f"[data-page=\"{page}\"]').click(); return true", "args": []})
            try:
                wait_until(page, lambda: settled(d, page), PAGE_LIMIT, step=0.05)
            except AssertionError:
                late.append(f"{business}/{page}")
    return late


def program_case(binary, env, rounds, warm_up):
    b = Browser(binary, ["--automation"], env)
    try:
        d = b.d
        sign_in(d)
        businesses = first_businesses(d)
        time.sleep(SETTLE)
        web = web_process(binary)
        at_sign_in = process_kinds(web) if web else None
        readings, late = [], set()
        for n in range(1, warm_up + rounds + 1):
            t0 = time.time()
            late.update(one_round(d, businesses))
            took = time.time() - t0
            time.sleep(SETTLE)
            m = memory(binary)
            counted = n > warm_up
            if counted:
                readings.append(m)
            pss = f", PSS {m['web_pss'] / 1024:.0f} MiB" if m["web_pss"] else ""
            print(f"memory over a day: round {n}{'' if counted else ' (warm-up)'} in {took:.0f} s: web process "
                  f"VmRSS {(m['web_rss'] or 0) / 1024:.0f} MiB{pss}, all processes {m['total'] / 1024:.0f} MiB",
                  flush=True)
        elements = d.eval("document.getElementsByTagName('*').length")
        figures = d.s("POST", "/execute/sync", {"script": PAGE_FIGURES, "args": []})
        after = median_memory(binary)
        web = web_process(binary)
        kinds = {"at sign-in": at_sign_in, "after the rounds": process_kinds(web) if web else None}
        after["kinds"] = kinds_by_process(binary)
        # What the engine gives back by itself once the user stops: its memory
        # limits are checked every few seconds, its collector runs on a timer.
        time.sleep(QUIET)
        # A program that ended meanwhile has no memory to read: that is a crash, not a figure.
        if tree(binary):
            after["quiet"] = median_memory(binary)
            after["quiet"]["kinds"] = kinds_by_process(binary)
        else:
            after["quiet"] = None
        return readings, after, sorted(late), elements, figures, kinds
    finally:
        b.close()


def first_businesses(d):
    return d.eval("Array.from(document.querySelectorAll('[data-testid=\"business-select\"] option'))"
                  f".slice(0, {BUSINESSES}).map((o) => o.value)")


def browser_case(env, origin, rounds, warm_up):
    """The same day in the browser: {"total", "parts" (by kind of process), "pss", "late"}."""
    b = browser_peer.ChromiumBrowser(env, origin)
    try:
        d = b.d
        sign_in(d, browser_ready)
        businesses = first_businesses(d)
        late = set()
        for n in range(1, warm_up + rounds + 1):
            t0 = time.time()
            late.update(one_round(d, businesses))
            print(f"memory over a day: browser round {n}{'' if n > warm_up else ' (warm-up)'} in "
                  f"{time.time() - t0:.0f} s", flush=True)
        time.sleep(SETTLE)
        taken = []
        for i in range(3):
            if i:
                time.sleep(1.0)
            taken.append(browser_peer.memory_by_kind(b.pids(), browser_peer.chromium_kind))
        parts, total, pss = sorted(taken, key=lambda t: t[1])[1]
        return {"total": total, "parts": parts, "pss": all(t[2] for t in taken), "late": sorted(late)}
    finally:
        b.close()


def floor_case(bare, env, log):
    proc = subprocess.Popen([bare, FLOOR_PAGE], env=env, stdout=log, stderr=log)
    try:
        wait_until("the floor's web process", lambda: any(is_web_process(p) for p in tree(bare)), 60)
        # Loaded and painted once the web process stops growing.
        last, end = 0, time.time() + 30
        while time.time() < end:
            time.sleep(1)
            now = memory(bare)["web_rss"] or 0
            if last and abs(now - last) < 0.02 * last:
                break
            last = now
        if proc.poll() is not None:
            log.seek(0)
            raise RuntimeError(f"the floor program ended ({proc.returncode}): {log.read()[-2000:]}")
        taken = median_memory(bare)
        web = web_process(bare)
        taken["kinds"] = process_kinds(web) if web else None
        taken["by_process"] = kinds_by_process(bare)
        return taken
    finally:
        stop([proc])


def main():
    in_own_network()
    # Stopped from outside, it still closes the program, the service and the screen it started.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    args = sys.argv[1:]
    rounds, warm_up = 20, 1
    for flag in ("--rounds", "--warm-up"):
        if flag in args:
            i = args.index(flag)
            value = int(args[i + 1])
            del args[i:i + 2]
            if flag == "--rounds":
                rounds = value
            else:
                warm_up = value
    if len(args) != 4 or rounds < 2:
        print(__doc__)
        return 2
    binary, bare, fixtures, server = (os.path.abspath(a) for a in args)
    if missing_tools("Xvfb", "WebKitWebDriver", "node") or not os.access(binary, os.X_OK) \
            or not os.access(bare, os.X_OK):
        print("memory over a day: unavailable (needs Xvfb, WebKitWebDriver, bare_webkit and the local build)")
        return 0
    port = build_port(os.path.dirname(os.path.dirname(binary)))
    if not port:
        print("memory over a day: unavailable (the program is not a local build with its own service port)")
        return 0
    tmp = tempfile.mkdtemp(prefix="movark-day-")
    procs = []
    try:
        print("machine: " + load_text() + " at the start", flush=True)
        env = hermetic_env(os.path.join(tmp, "home"))
        procs.append(start_xvfb(env))
        origin = None
        export = browser_peer.export_of(os.path.dirname(os.path.dirname(binary)))
        if browser_peer.available() and os.path.isfile(os.path.join(export, "index.html")):
            site, origin = browser_peer.serve_export(export)
            procs.append(site)
        else:
            print(f"memory over a day: no browser beside the program (needs {browser_peer.CHROMIUM}, "
                  f"{browser_peer.CHROMEDRIVER} and the build's export)", flush=True)
        lock = port_lock(port)  # the port is shared with the local build's whole-program tests
        service = None
        try:
            with open(os.path.join(tmp, "service.log"), "a") as log:
                service = start_service(server, fixtures, port, 0, log)
            readings, after, late, elements, figures, kinds = program_case(binary, env, rounds, warm_up)
        finally:
            if service:
                stop([service])
            lock.close()
        browser = None
        if origin:
            # A fresh service: the browser's day starts from the same data as the program's.
            lock = port_lock(port)
            try:
                with open(os.path.join(tmp, "service.log"), "a") as log:
                    service = start_service(server, fixtures, port, 0, log, [origin])
                try:
                    browser = browser_case(env, origin, rounds, warm_up)
                finally:
                    stop([service])
            finally:
                lock.close()
        with open(os.path.join(tmp, "floor.log"), "a+") as log:
            try:
                floor = floor_case(bare, env, log)
            except RuntimeError as e:
                # Now and then its sandboxed web process cannot reach the screen; another screen of
                # the same size does.
                print(f"memory over a day: the floor starts again on another screen ({str(e).splitlines()[0]})",
                      flush=True)
                procs.append(start_xvfb(env))
                floor = floor_case(bare, env, log)
        # The program's processes by kind, named as the browser's are.
        named = {"main": "UI"}
        if late:
            print(f"memory over a day: pages that did not settle within {PAGE_LIMIT:.0f} s: {', '.join(late)}")
        key = "web_rss"
        last = [r[key] for r in readings[-(GROWTH_ROUNDS + 1):]]
        growth = growth_per_round(last)
        steps = len(last) - 1
        print(f"memory over a day: {elements} elements in the document after the rounds", flush=True)
        print(f"memory over a day, web process growth over the last {steps} of {rounds} rounds "
              f"({'PSS' if key == 'web_pss' else 'VmRSS'} {last[0] / 1024:.0f} -> {last[-1] / 1024:.0f} MiB): "
              f"= {growth:+.2f} % a round (aim < 1)", flush=True)
        kind = "PSS" if after["pss"] and floor["pss"] else "VmRSS"
        print(f"memory over a day, all processes after {rounds} rounds ({kind}): program "
              f"{after['total'] / 1024:.0f} MiB, floor {floor['total'] / 1024:.0f} MiB = "
              f"{after['total'] / max(floor['total'], 1):.2f} x (aim <= 1.6)", flush=True)
        print(f"memory over a day, web process VmRSS after the rounds: program {after['web_rss'] / 1024:.0f} MiB, "
              f"floor {floor['web_rss'] / 1024:.0f} MiB", flush=True)
        print(f"memory over a day, by process (MiB): program {breakdown_text(after['parts'])}; "
              f"floor {breakdown_text(floor['parts'])}", flush=True)
        if browser:
            kind = "PSS" if after["pss"] and browser["pss"] else "VmRSS"
            print(f"memory over a day, all processes after {rounds} rounds ({kind}): program "
                  f"{after['total'] / 1024:.0f} MiB, browser {browser['total'] / 1024:.0f} MiB = "
                  f"{after['total'] / max(browser['total'], 1):.2f} x (aim <= 0.6); beside the floor "
                  f"{after['total'] / max(floor['total'], 1):.2f} x", flush=True)
            program_parts = {named.get(k, k): v for k, v in after["parts"].items()}
            print(f"memory over a day, by kind of process after the rounds (PSS MiB): program "
                  f"{breakdown_text(program_parts)}; browser {breakdown_text(browser['parts'])}", flush=True)
            if browser["late"]:
                print(f"memory over a day: browser pages that did not settle within {PAGE_LIMIT:.0f} s: "
                      f"{', '.join(browser['late'])}", flush=True)
        quiet = after["quiet"]
        if quiet:
            print(f"memory over a day, all processes after {QUIET:.0f} s without input: program "
                  f"{quiet['total'] / 1024:.0f} MiB = {quiet['total'] / max(floor['total'], 1):.2f} x; by process (MiB): "
                  f"{breakdown_text(quiet['parts'])}", flush=True)
        else:
            print(f"memory over a day: FAILED, the program ended by itself within {QUIET:.0f} s without input "
                  "after the rounds (the system log says whether it crashed)", flush=True)
        for who, by in (("program after the rounds", after["kinds"]),
                        (f"program after {QUIET:.0f} s without input", quiet["kinds"] if quiet else {}),
                        ("floor", floor["by_process"])):
            for which in sorted(by):
                print(f"memory over a day, {who}, {which} process by kind (PSS MiB): {kinds_text(by[which])}",
                      flush=True)
        for when, k in kinds.items():
            if k:
                print(f"memory over a day, web process by kind {when} (PSS MiB): {kinds_text(k)}", flush=True)
        if floor.get("kinds"):
            print(f"memory over a day, floor's web process by kind (PSS MiB): {kinds_text(floor['kinds'])}", flush=True)
        print(f"memory over a day, what the page holds after the rounds: {page_figures_text(figures)}", flush=True)
        print("machine: " + load_text() + " at the end")
        return 0 if quiet else 1
    finally:
        stop(procs)
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
