#!/usr/bin/env python3
"""The orders page of the real program (local build) with thousands of
pending orders, and the other long lists a user filters while typing (the
customers and the products), against a bare page in the same engine that filters and
draws the same number of plain elements (the floor: WebKitGTK's MiniBrowser
showing a page of its own), both driven by WebKitWebDriver under Xvfb in the
same run.

usage: orders_bench.py <local build's movark_desktop> <fixtures dir> <server.mjs> [--runs N] [--sizes 3000,10000]
                       [--lists orders,customers,products]

The local service is started with a bench-only seed of N extra pending
orders. Timed in the page, from the action to the first animation frame
after its result is in the document (so a frozen page counts in full):
  - the pending tab clicked (coming from an empty tab) to its cards shown;
  - one keystroke in the order search ("9") to the list of its matches;
  - the search cleared to all orders again.
The customers and products pages, with as many customers and products of
their own, are timed for the keystroke and the clearing alone (they have no
tab that loads their list).
A keystroke's time is also split where it goes: the act itself (the event
and the page's render in it), then the first frame after it, then the frame
that shows its result drawn.
Memory is VmRSS of the web process (the largest one of the program's, the
page's one of MiniBrowser's) once the list was shown and searched.
Each run times the tab once and the keystroke (with its clearing) three
times, so the default three runs give nine keystrokes.

Beside the floor, the orders are timed the same way in the browser a user
would otherwise use (bench/support/browser_peer.py: a full Chromium on the
same screen, the same export against the same service; its page's renderer
stands for the web process). And the keystroke's floor in the engine: in the
program's window, a redraw of the whole window with no layout (a full-window
layer's colour changed, to the frame after the next one).
Medians of the runs; each ratio is program / floor, program / browser and
program / redraw.
"""
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "whole_program"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "support"))
from harness import (Driver, free_port, hermetic_env, mark_tours_seen, missing_tools, page_ready, port_lock,  # noqa: E402
                     present, start_xvfb, stop, type_into, click, wait_until)
import browser_peer  # noqa: E402

MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"
FIRST_NUMBER = 100_000  # tests/fake-service/bench-orders.mjs
SEEDED_PENDING = 3  # the local world's own pending orders of the first business
KEY = "9"
KEYS_PER_RUN = 3  # keystrokes (each with its clearing) after each showing of the list
# The local world's own records of the first business: customers on the
# active tab and those whose phone has the key's digit; products of its first
# branch with the shared ones it lists, and those whose barcode has it.
SEEDED_CUSTOMERS, SEEDED_CUSTOMER_MATCHES = 5, 4
SEEDED_PRODUCTS, SEEDED_PRODUCT_MATCHES = 6, 2

# Runs `act` (a statement), then resolves with the ms until the first frame
# after `done` (an expression) holds: [total, the act's own, to the first frame].
TIMED = """
const t0 = performance.now();
%s;
const acted = performance.now() - t0;
let first = -1;
const limit = t0 + 120000;
const frame = () => requestAnimationFrame(() => {
  if (first < 0) first = performance.now() - t0;
  if (%s) requestAnimationFrame(() => done([performance.now() - t0, acted, first]));
  else if (performance.now() > limit) done([-1, acted, first]);
  else frame();
});
frame();
"""

# A layer over the whole window that takes no input: changing its colour
# redraws every pixel of the page and lays nothing out.
REDRAW_LAYER = """
let layer = document.getElementById('bench-redraw');
if (!layer) {
  layer = document.createElement('div');
  layer.id = 'bench-redraw';
  layer.style.cssText = 'position:fixed;inset:0;pointer-events:none;z-index:2147483647;'
    + 'will-change:transform;background-color:rgba(0, 0, 0, 0.01)';
  document.body.appendChild(layer);
}
"""
REDRAW = ("const layer = document.getElementById('bench-redraw');"
          "layer.style.backgroundColor = layer.style.backgroundColor === 'rgba(0, 0, 0, 0.01)'"
          " ? 'rgba(0, 0, 0, 0.02)' : 'rgba(0, 0, 0, 0.01)'")

SET_SEARCH = """
const box = %s;
const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
setter.call(box, %s);
box.dispatchEvent(new Event('input', { bubbles: true }));
"""

FLOOR_PAGE = """<!doctype html><meta charset="utf-8"><title>floor</title>
<style>body{font:14px sans-serif;margin:0}#list{display:grid;grid-template-columns:repeat(3,1fr);gap:12px}
#list div{border:1px solid #ccc;padding:16px}</style>
<button id="tab">tab</button><input id="search"><p id="count"></p><div id="list"></div>
<script>
const numbers = %s;
const list = document.getElementById('list');
const count = document.getElementById('count');
function draw(needle) {
  const shown = needle ? numbers.filter((n) => String(n).includes(needle)) : numbers;
  const frag = document.createDocumentFragment();
  for (const n of shown) { const d = document.createElement('div'); d.textContent = '#' + n; frag.appendChild(d); }
  list.replaceChildren(frag);
  count.textContent = shown.length + ' orders';
}
document.getElementById('tab').onclick = () => draw(document.getElementById('search').value);
document.getElementById('search').oninput = (e) => draw(e.target.value);
</script>"""


def load_text():
    with open("/proc/loadavg") as f:
        one, five, fifteen = f.read().split()[:3]
    return f"load average {one} / {five} / {fifteen} on {os.cpu_count()} cores"


def build_port(build):
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as f:
        m = re.search(r"^MOVARK_SERVICE_PORT:STRING=(\d+)$", f.read(), re.M)
    return int(m.group(1)) if m else None


def rss_kib(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def web_process_rss(ui_binary):
    """VmRSS (KiB) of the largest web process started by a process running
    `ui_binary` (through the sandbox's launcher, so any descendant counts)."""
    want = os.path.realpath(ui_binary)
    parent, roots = {}, []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/stat") as f:
                parent[pid] = f.read().rsplit(")", 1)[1].split()[1]
            if os.path.realpath(f"/proc/{pid}/exe") == want:
                roots.append(pid)
        except OSError:
            continue
    best = 0
    for pid in parent:
        up, seen = pid, 0
        while up in parent and up not in roots and seen < 64:
            up, seen = parent[up], seen + 1
        if up not in roots or pid == up:
            continue
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                if b"WebKitWebProcess" not in f.read():
                    continue
        except OSError:
            continue
        best = max(best, rss_kib(pid))
    return best


def timed(d, act, done, split=None):
    """ms from `act` to the frame after `done`; `split` gets [act, to the first frame]."""
    script = "const done = arguments[arguments.length - 1];\n" + TIMED % (act, done)
    got = d.s("POST", "/execute/async", {"script": script, "args": []}, timeout=200)
    if got is None or got[0] < 0:
        raise RuntimeError(f"no result in time for: {done}")
    if split is not None:
        split.append(got[1:])
    return got[0]


def redraws(d, count):
    """ms of `count` redraws of the whole window, each to the frame after the next one."""
    d.s("POST", "/execute/sync", {"script": REDRAW_LAYER + "return true;", "args": []})
    timed(d, "", "true")  # the layer drawn once
    return [timed(d, REDRAW, "true") for _ in range(count)]


class Browser:
    """WebKitWebDriver with one session on `binary`, on env's display."""

    def __init__(self, binary, args, env):
        self.binary, self.env = binary, env
        port = free_port()
        self.proc = subprocess.Popen(["WebKitWebDriver", f"--port={port}"], env=env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.d = Driver(port)
        wait_until("the driver", lambda: self.d.call("GET", "/status", timeout=2) is not None, 20)
        caps = {"capabilities": {"alwaysMatch": {"webkitgtk:browserOptions": {"binary": binary, "args": args}}}}
        self.d.session = self.d.call("POST", "/session", caps, timeout=120)["sessionId"]
        self.d.s("POST", "/timeouts", {"script": 180000})

    def timed(self, act, done, split=None):
        return timed(self.d, act, done, split)

    def close(self):
        try:
            self.d.s("DELETE", "", timeout=20)
        except Exception:
            pass
        stop([self.proc])


def expected_matches(extra):
    return sum(1 for i in range(extra) if KEY in str(FIRST_NUMBER + i))


def browser_ready(d):
    """The browser's page has loaded and shows the sign-in card or the panel."""
    return (d.eval("document.readyState") == "complete"
            and (present(d, '[data-testid="auth-card"]') or present(d, '[data-testid="panel"]')))


def sign_in(d, ready=page_ready):
    wait_until("the sign-in screen", lambda: ready(d), 90)
    if present(d, '[data-testid="panel"]'):
        return  # signed in by a case before, whose session the program kept
    mark_tours_seen(d)
    type_into(d, 'input[type="email"]', "ayse@example.com")
    type_into(d, 'input[autocomplete="current-password"]', "dogru-sifre")
    click(d, 'button[type="submit"]')
    wait_until("the panel", lambda: present(d, '[data-testid="panel"]'), 60)


def open_page(d, page):
    """Opens a panel page from its sidebar entry. The sidebar can still move while
    the panel settles after signing in, and a click that opened another page is
    made again."""
    entry = f'[data-testid="sidebar-entries"] [data-page="{page}"]'
    shown = f"document.querySelector('{entry}[aria-current=\"page\"]') !== null"
    for _ in range(5):
        click(d, entry)
        end = time.time() + 10
        while time.time() < end:
            if d.eval(shown):
                return
            time.sleep(0.1)
    raise RuntimeError(f"the sidebar entry {page} does not open its page")


# A long list other than the orders: its page, the tab that shows it (if
# any), its search box and the number of entries it says it shows.
LISTS = {
    "customers": {
        "page": "musteriler", "tab": None, "box": "[data-testid=\"customer-search\"]",
        "count": "parseInt(document.querySelector('[data-testid=\"count-line\"]')?.textContent ?? '', 10)",
    },
    "products": {
        "page": "urunler", "tab": "#products-tab-products", "box": "[data-testid=\"products-search\"]",
        # Its own products and the shared ones it shows, each section headed with its number.
        "count": ("[...document.querySelectorAll('[data-testid=\"own-section\"] h2, [data-testid=\"shared-section\"] h2')]"
                  ".reduce((n, h) => n + Number(h.textContent.match(/\\((\\d+)\\)$/)?.[1] ?? NaN), 0)"),
    },
}


def list_case(binary, env, runs, name, total, matches):
    what = LISTS[name]
    b = Browser(binary, ["--automation"], env)
    try:
        d = b.d
        sign_in(d)
        open_page(d, what["page"])
        if what["tab"]:
            wait_until(f"the {name} tab", lambda: present(d, what["tab"]), 60)
            click(d, what["tab"])
        count_is = lambda n: f"({what['count']}) === {n}"
        wait_until(f"the {name}", lambda: d.eval(count_is(total)), 180)
        box = f"document.querySelector('{what['box']}')"
        out = {"key": [], "clear": [], "split": []}
        for _ in range(runs * KEYS_PER_RUN):
            out["key"].append(b.timed(SET_SEARCH % (box, json.dumps(KEY)), count_is(matches), out["split"]))
            out["clear"].append(b.timed(SET_SEARCH % (box, '""'), count_is(total)))
        return out
    finally:
        b.close()


def orders_case(b, runs, pending, matches, ready=page_ready):
    """The orders timed in the panel of `b` (the program or the browser), and redraws of its window."""
    d = b.d
    sign_in(d, ready)
    open_page(d, "siparisler")
    count_is = lambda n: ("(document.querySelector('[data-testid=\"count-line\"]')?.textContent ?? '')"
                          f".startsWith('{n} ')")
    cards = "document.querySelector('[data-order-id^=\"bench-\"]') !== null"
    wait_until("the orders", lambda: d.eval(f"{count_is(pending)} && {cards}"), 180)
    tab = lambda name: f"document.querySelector('#orders-tab-{name}')"
    if not d.eval(f"{tab('active')} !== null && {tab('pending')} !== null"):
        raise RuntimeError("the orders page's tabs are not where the benchmark looks")
    box = "document.querySelector('[data-testid=\"order-search\"] input, input[data-testid=\"order-search\"]')"
    out = {"show": [], "key": [], "clear": [], "split": []}
    for _ in range(runs):
        timed(d, f"{tab('active')}.click()", f"{tab('active')}.getAttribute('aria-selected') === 'true' && !({cards})")
        out["show"].append(timed(d, f"{tab('pending')}.click()", f"{count_is(pending)} && {cards}"))
        for _ in range(KEYS_PER_RUN):
            out["key"].append(timed(d, SET_SEARCH % (box, json.dumps(KEY)), count_is(matches), out["split"]))
            out["clear"].append(timed(d, SET_SEARCH % (box, '""'), f"{count_is(pending)} && {cards}"))
    # The same window with the whole list shown: a redraw of all of it, nothing laid out.
    out["redraw"] = redraws(d, runs * KEYS_PER_RUN)
    time.sleep(2)
    return out


def program_case(binary, env, runs, pending, matches):
    b = Browser(binary, ["--automation"], env)
    try:
        out = orders_case(b, runs, pending, matches)
        out["rss"] = web_process_rss(binary)
        return out
    finally:
        b.close()


def browser_case(env, origin, runs, pending, matches):
    """The same orders in the browser, at the export's local origin."""
    b = browser_peer.ChromiumBrowser(env, origin)
    try:
        out = orders_case(b, runs, pending, matches, browser_ready)
        out["rss"] = browser_peer.largest_renderer_rss(b.pids())
        return out
    finally:
        b.close()


def floor_case(env, runs, numbers, matches, tmp, show=True):
    page = os.path.join(tmp, f"floor-{len(numbers)}.html")
    with open(page, "w", encoding="utf-8") as f:
        f.write(FLOOR_PAGE % json.dumps(numbers))
    b = Browser(MINIBROWSER, ["--automation"], env)
    try:
        d = b.d
        d.s("POST", "/url", {"url": "file://" + page}, timeout=120)
        count_is = lambda n: f"document.getElementById('count').textContent === '{n} orders'"
        box = "document.getElementById('search')"
        out = {"show": [], "key": [], "clear": [], "split": []}
        if not show:
            b.timed("document.getElementById('tab').click()", count_is(len(numbers)))
        for _ in range(runs):
            if show:
                b.timed("document.getElementById('list').replaceChildren(); document.getElementById('count').textContent = ''",
                        "document.getElementById('list').childElementCount === 0")
                out["show"].append(b.timed("document.getElementById('tab').click()", count_is(len(numbers))))
            for _ in range(KEYS_PER_RUN):
                out["key"].append(b.timed(SET_SEARCH % (box, json.dumps(KEY)), count_is(matches), out["split"]))
                out["clear"].append(b.timed(SET_SEARCH % (box, '""'), count_is(len(numbers))))
        time.sleep(2)
        out["rss"] = web_process_rss(MINIBROWSER)
        return out
    finally:
        b.close()


def print_split(what, prog, floor, browser=None):
    """Where a keystroke's time went, medians of the runs: the act itself, then the frames."""
    def parts(runs):
        act = statistics.median(r[0] for r in runs)
        first = statistics.median(r[1] for r in runs)
        return f"act {act:5.1f} ms, first frame at {first:5.1f} ms"
    peer = f"; browser {parts(browser['split'])}" if browser else ""
    print(f"{what}, one keystroke split: program {parts(prog['split'])}; floor {parts(floor['split'])}{peer}",
          flush=True)


def start_service(server, fixtures, port, extra, log, origins=()):
    """The local service; `origins`: pages of other origins it answers (the browser's)."""
    proc = subprocess.Popen(["node", server, "--cert", os.path.join(fixtures, "server.pem"),
                             "--key", os.path.join(fixtures, "server.key"), "--port", str(port),
                             "--pending-orders", str(extra), "--customers", str(extra), "--products", str(extra)]
                            + [a for o in origins for a in ("--origin", o)],
                            stdout=subprocess.PIPE, stderr=log, text=True)
    first = proc.stdout.readline()
    if "listening" not in first:
        stop([proc])
        raise RuntimeError(f"the local service did not start on port {port}: {first}")
    return proc


def in_own_network():
    """Re-runs this script in a network namespace of its own with only
    loopback, so that the service port of the local build is free and no other
    program on the machine reaches it. Returns False when that is not allowed."""
    if os.environ.get("ORDERS_BENCH_OWN_NETWORK"):
        return False
    try:
        ok = subprocess.run(["unshare", "--net", "ip", "link", "set", "lo", "up"], stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, timeout=10).returncode == 0
    except (OSError, subprocess.TimeoutExpired):
        ok = False
    if not ok:
        return False
    env = dict(os.environ, ORDERS_BENCH_OWN_NETWORK="1")
    # A link beside loopback (a pair of virtual ends, leading nowhere): with
    # loopback alone Chromium counts itself offline, and the panel then shows
    # its connection-lost banner.
    script = ('ip link set lo up && { ip link add movark0 type veth peer name movark1 '
              '&& ip addr add 10.254.0.1/24 dev movark0 && ip link set movark1 up && ip link set movark0 up '
              '|| true; } && exec "$0" "$@"')
    os.execvpe("unshare", ["unshare", "--net", "sh", "-c", script, sys.executable] + sys.argv, env)


def main():
    in_own_network()
    args = sys.argv[1:]
    runs, sizes = 3, [3000, 10000]
    if "--runs" in args:
        i = args.index("--runs")
        runs = int(args[i + 1])
        del args[i:i + 2]
    if "--sizes" in args:
        i = args.index("--sizes")
        sizes = [int(s) for s in args[i + 1].split(",")]
        del args[i:i + 2]
    chosen = {"orders", "customers", "products"}
    if "--lists" in args:
        i = args.index("--lists")
        chosen = set(args[i + 1].split(","))
        del args[i:i + 2]
    if len(args) != 3:
        print(__doc__)
        return 2
    binary, fixtures, server = (os.path.abspath(a) for a in args)
    if missing_tools("Xvfb", "WebKitWebDriver", "node") or not os.access(binary, os.X_OK) \
            or not os.access(MINIBROWSER, os.X_OK):
        print("orders: unavailable (needs Xvfb, WebKitWebDriver, MiniBrowser and the local build)")
        return 0
    port = build_port(os.path.dirname(os.path.dirname(binary)))
    if not port:
        print("orders: unavailable (the program is not a local build with its own service port)")
        return 0
    tmp = tempfile.mkdtemp(prefix="movark-orders-")
    procs = []
    try:
        print("machine: " + load_text() + " at the start", flush=True)
        origin = None
        export = browser_peer.export_of(os.path.dirname(os.path.dirname(binary)))
        if "orders" in chosen and browser_peer.available() and os.path.isfile(os.path.join(export, "index.html")):
            site, origin = browser_peer.serve_export(export)
            procs.append(site)
        elif "orders" in chosen:
            print(f"orders: no browser beside the program (needs {browser_peer.CHROMIUM}, "
                  f"{browser_peer.CHROMEDRIVER} and the build's export)", flush=True)
        for extra in sizes:
            pending = extra + SEEDED_PENDING
            matches = expected_matches(extra)
            bench_numbers = [FIRST_NUMBER + i for i in range(extra)]
            numbers = bench_numbers + [1041, 1042, 1043][:SEEDED_PENDING]
            env = hermetic_env(os.path.join(tmp, f"home-{extra}"))
            xvfb = start_xvfb(env)
            procs.append(xvfb)
            # The port is shared with the local build's whole-program test; one at a time.
            lock = port_lock(port)
            with open(os.path.join(tmp, "service.log"), "a") as log:
                service = start_service(server, fixtures, port, extra, log, [origin] if origin else [])
            procs.append(service)
            try:
                if "orders" in chosen:
                    prog = program_case(binary, env, runs, pending, matches)
                    floor = floor_case(env, runs, numbers, matches, tmp)
                    browser = browser_case(env, origin, runs, pending, matches) if origin else None
                lists = {}
                for name, (seeded, seeded_matches) in (("customers", (SEEDED_CUSTOMERS, SEEDED_CUSTOMER_MATCHES)),
                                                       ("products", (SEEDED_PRODUCTS, SEEDED_PRODUCT_MATCHES))):
                    if name not in chosen:
                        continue
                    total, found = extra + seeded, matches + seeded_matches
                    lists[name] = (total, list_case(binary, env, runs, name, total, found),
                                   floor_case(env, runs, bench_numbers + [9] * seeded_matches + [1] * (seeded - seeded_matches),
                                              found, tmp, show=False))
            finally:
                stop([service, xvfb])
                lock.close()
            if "orders" in chosen:
                # A keystroke's result is seen as immediate within two frames at 60 Hz.
                for what, label, aim in (("show", "click to cards shown", "<= 2"),
                                         ("key", f"one keystroke to its result ({len(prog['key'])} keystrokes)",
                                          "<= 1, within 33 ms"),
                                         ("clear", "clearing the search", "<= 2")):
                    p, f = statistics.median(prog[what]), statistics.median(floor[what])
                    peer = ""
                    if browser:
                        w = statistics.median(browser[what])
                        peer = f"; browser {w:8.1f} ms = {p / w:.2f} x" + (" (aim <= 0.6)" if what == "key" else "")
                    print(f"orders {pending} pending, {label}: program {p:8.1f} ms, floor {f:7.1f} ms "
                          f"= {p / f:.2f} x (aim {aim}){peer}", flush=True)
                key, redraw = statistics.median(prog["key"]), statistics.median(prog["redraw"])
                peer = ""
                if browser:
                    w, wr = statistics.median(browser["key"]), statistics.median(browser["redraw"])
                    peer = f"; browser's keystroke {w:.1f} ms against its redraw {wr:.1f} ms = {w / wr:.2f} x"
                print(f"orders {pending} pending, one keystroke against a redraw of the whole window with no layout "
                      f"in the same window: program {key:.1f} ms, redraw {redraw:.1f} ms = {key / redraw:.2f} x "
                      f"(aim <= 1.3){peer}", flush=True)
                print_split(f"orders {pending} pending", prog, floor, browser)
                peer = ""
                if browser:
                    peer = (f"; browser's page renderer {browser['rss'] / 1024:.0f} MiB = "
                            f"{prog['rss'] / max(browser['rss'], 1):.2f} x")
                print(f"orders {pending} pending, web process VmRSS: program {prog['rss'] / 1024:.0f} MiB, floor "
                      f"{floor['rss'] / 1024:.0f} MiB = {prog['rss'] / max(floor['rss'], 1):.2f} x (aim <= 1.5 at 10,000)"
                      f"{peer}", flush=True)
            for name, (total, lp, lf) in lists.items():
                for what, label in (("key", "one keystroke to its result"), ("clear", "clearing the search")):
                    p, f = statistics.median(lp[what]), statistics.median(lf[what])
                    print(f"{name} {total}, {label}: program {p:8.1f} ms, floor {f:7.1f} ms = {p / f:.2f} x "
                          f"(aim {'<= 1, within 33 ms' if what == 'key' else '<= 2'})",
                          flush=True)
                print_split(f"{name} {total}", lp, lf)
        print("machine: " + load_text() + " at the end")
        return 0
    finally:
        stop(procs)
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
