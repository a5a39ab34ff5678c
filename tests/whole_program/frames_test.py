#!/usr/bin/env python3
"""Whole-program test of a frame of another origin inside an own document:
the test build's own page without the page policy (zozavaza://localhost/
__test/frames.html) holds frames from http://zozavaza.localhost:<port>, which
the navigation guard lets in. One puts text on the clipboard; after clicks
through the X server in the other, that frame's clipboard
read, its data: and blob: download links and an http download are refused;
nothing lands in the download folder or the home folder and a planted file of
the served name survives. With the frame gone, the own page reads the
clipboard and saves its own download link.

usage: frames_test.py <movark_desktop> <screenshot dir>
Exits 77 (skipped) when a tool is missing.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from harness import SKIP, Session, check, find, hermetic_env, missing_tools, screenshot, wait_until

OWN_DOC = "zozavaza://localhost/__test/frames.html"
ATTACHMENT = "dl_http_probe_B"
FOREIGN_TEXT = "yabancı çerçeve & <b>metin</b>"

FRAME_PAGE = """<!doctype html><meta charset="utf-8"><body>
<button id="write">yaz</button> <button id="read">oku</button>
<a id="data" download="frame-data.txt" href="data:text/plain,frame%20data">data</a>
<a id="blob" download="frame-blob.txt">blob</a>
<a id="http" href="/attachment">http</a>
<pre id="out"></pre>
<script>
const out = document.getElementById('out');
document.getElementById('blob').href = URL.createObjectURL(new Blob(['frame blob'], {type: 'text/plain'}));
document.getElementById('write').onclick = () =>
  navigator.clipboard.writeText(FOREIGN_TEXT).then(() => { out.textContent = 'written'; },
                                         (e) => { out.textContent = 'not written:' + e.name; });
document.getElementById('read').onclick = () =>
  navigator.clipboard.readText().then((t) => { out.textContent = 'read:' + t; },
                                      (e) => { out.textContent = 'refused:' + e.name; });
</script>
</body>""".replace("FOREIGN_TEXT", json.dumps(FOREIGN_TEXT))

# The own document's controls, added through WebDriver (the page has no script).
OWN_CONTROLS = """
const out = document.createElement('pre');
out.id = 'out';
const read = document.createElement('button');
read.id = 'read';
read.textContent = 'oku';
read.onclick = () => navigator.clipboard.readText().then((t) => { out.textContent = 'read:' + t; },
                                                         (e) => { out.textContent = 'refused:' + e.name; });
const link = document.createElement('a');
link.id = 'own-data';
link.textContent = 'indir';
link.download = 'kendi sayfa.txt';
link.href = 'data:text/plain,own%20page';
const frames = ['foreign', 'writer'].map((id, i) => {
  const frame = document.createElement('iframe');
  frame.id = id;
  frame.src = arguments[i];
  frame.style.cssText = 'width:600px;height:200px;display:block';
  return frame;
});
document.body.append(read, ' ', link, out, ...frames);
return true;
"""


class ForeignSite(BaseHTTPRequestHandler):
    requested = []

    def do_GET(self):
        ForeignSite.requested.append(self.path)
        if self.path == "/frame.html":
            body, headers = FRAME_PAGE.encode(), [("Content-Type", "text/html; charset=utf-8")]
        elif self.path == "/attachment":
            body = b"served by the frame's site"
            headers = [("Content-Type", "application/octet-stream"),
                       ("Content-Disposition", f'attachment; filename="{ATTACHMENT}"')]
        else:
            self.send_error(404)
            return
        self.send_response(200)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def listing(folder):
    """Every file under `folder` with its bytes, the web views' own data left out."""
    found = {}
    for root, dirs, names in os.walk(folder):
        dirs[:] = [d for d in dirs if d not in ("data", "cache", "state", "config")]
        for n in names:
            path = os.path.join(root, n)
            with open(path, "rb") as f:
                found[os.path.relpath(path, folder)] = f.read()
    return found


def to_frame(d, css):
    el = find(d, css)
    d.s("POST", "/frame", {"id": {"element-6066-11e4-a52e-4f735466cecf": el}})


def to_top(d):
    d.s("POST", "/frame", {"id": None})


def main_window(env):
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Movark$"], env=env,
                         capture_output=True, text=True, timeout=15).stdout.split()
    return out[0] if out else None


CENTRE = "(r => [r.left + r.width / 2, r.top + r.height / 2])(document.querySelector(%s).getBoundingClientRect())"
INNER_ORIGIN = "(f => (r => [r.left + f.clientLeft, r.top + f.clientTop])(f.getBoundingClientRect()))(document.querySelector(%s))"


def real_click(s, css, frame=None):
    """A click through the X server, as a user's: WebDriver's own clicks reach
    the page without passing the window's input handlers."""
    d = s.driver
    to_top(d)
    x, y = 0, 0
    if frame:
        x, y = d.eval(INNER_ORIGIN % json.dumps(frame))
        to_frame(d, frame)
    cx, cy = d.eval(CENTRE % json.dumps(css))
    window = main_window(s.env)
    subprocess.run(["xdotool", "mousemove", "--window", window, str(int(x + cx)), str(int(y + cy)), "click", "1"],
                   env=s.env, check=True, timeout=15)


def out_text(d):
    return d.eval("document.getElementById('out').textContent")


def scenario(s, port, writer_port, downloads, shots):
    d = s.driver
    d.s("POST", "/url", {"url": OWN_DOC})
    wait_until("the own test document", lambda: d.s("GET", "/url", timeout=5) == OWN_DOC
               and d.eval("document.readyState") == "complete", 30)
    d.s("POST", "/execute/sync", {"script": OWN_CONTROLS, "args": [
        f"http://zozavaza.localhost:{port}/frame.html", f"http://zozavaza.localhost:{writer_port}/frame.html"]})
    wait_until("the foreign frames", lambda: ForeignSite.requested.count("/frame.html") == 2, 20)

    # Text of a third origin on the clipboard: a read of it asks for permission.
    to_frame(d, "#writer")
    wait_until("the writing frame's page", lambda: d.eval("document.readyState === 'complete' && !!window.out"), 20)
    real_click(s, "#write", frame="#writer")
    wait_until("the frame's clipboard write", lambda: out_text(d) != "", 10)
    check("another frame wrote the clipboard", out_text(d), "written")
    to_top(d)

    to_frame(d, "#foreign")
    wait_until("the frame's page", lambda: d.eval("document.readyState === 'complete' && !!window.out"), 20)
    check("the frame is of another origin", d.eval("location.origin"), f"http://zozavaza.localhost:{port}")
    real_click(s, "#read", frame="#foreign")
    wait_until("the frame's clipboard answer", lambda: out_text(d) != "", 10)
    check("the frame's clipboard read is refused", out_text(d).startswith("refused:"), True)

    for link in ("#data", "#blob", "#http"):
        real_click(s, link, frame="#foreign")
    wait_until("the frame's http download asked for", lambda: "/attachment" in ForeignSite.requested, 10)
    time.sleep(2)  # time enough for a download to land; the own one below takes far less
    screenshot(s.env, os.path.join(shots, "frames_foreign.png"))
    check("the frame stays on its page", d.eval("location.pathname"), "/frame.html")

    to_top(d)
    d.eval("document.querySelectorAll('iframe').forEach((f) => f.remove()) || true")
    real_click(s, "#read")
    wait_until("the own page's clipboard answer", lambda: out_text(d) != "", 10)
    check("the own page reads the clipboard", out_text(d), "read:" + FOREIGN_TEXT)
    real_click(s, "#own-data")
    wait_until("the own page's download", lambda: os.path.isfile(os.path.join(downloads, "kendi sayfa.txt"))
               and os.path.getsize(os.path.join(downloads, "kendi sayfa.txt")) > 0, 20)


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    missing = missing_tools("Xvfb", "WebKitWebDriver", "import", "identify", "xdotool")
    if missing:
        print("SKIP: missing " + ", ".join(missing))
        return SKIP
    app, shots = (os.path.abspath(a) for a in sys.argv[1:])
    os.makedirs(shots, exist_ok=True)
    tmp = tempfile.mkdtemp(prefix="movark-frames-")
    env = hermetic_env(tmp)
    downloads = os.path.join(tmp, "İndirilenler")
    env["XDG_DOWNLOAD_DIR"] = downloads
    os.makedirs(downloads)
    # A file of the name the frame's site serves, where the engine's own way would save it.
    planted = {ATTACHMENT: b"kept", os.path.join("İndirilenler", ATTACHMENT): b"kept too",
               os.path.join("Downloads", ATTACHMENT): b"kept as well"}
    for name, data in planted.items():
        os.makedirs(os.path.dirname(os.path.join(tmp, name)), exist_ok=True)
        with open(os.path.join(tmp, name), "wb") as f:
            f.write(data)
    sites = [ThreadingHTTPServer(("127.0.0.1", 0), ForeignSite) for _ in range(2)]
    for site in sites:
        threading.Thread(target=site.serve_forever, daemon=True).start()
    try:
        with Session(app, env=env, tmp=tmp) as s:
            before = listing(tmp)
            scenario(s, sites[0].server_address[1], sites[1].server_address[1], downloads, shots)
        after = listing(tmp)
        added = sorted(set(after) - set(before))
        check("only the own page's download was added", added, [os.path.join("İndirilenler", "kendi sayfa.txt")])
        check("the own page's download holds its data", after[added[0]], b"own page")
        check("the planted files are untouched", {n: after.get(n) for n in planted}, planted)
    finally:
        for site in sites:
            site.shutdown()
        shutil.rmtree(tmp, ignore_errors=True)
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
