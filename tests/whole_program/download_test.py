#!/usr/bin/env python3
"""Whole-program test of downloads: a download link of the program's own page
saves its file into the user's download folder, under the page's name made
a plain file name, and a second download of the same name never overwrites
the first. Then, signed in against the fake service, the tables page's QR
dialog "İndir" leaves "qr-" + table name + ".png" there as a valid PNG, and
the reports page's "CSV İndir" leaves its CSV with its byte-order mark.

usage: download_test.py <movark_desktop> <fixtures dir> <fake service server.mjs> <screenshot dir>
Exits 77 (skipped) when a tool is missing or the service cannot start (its port taken).
"""
import base64
import json
import os
import struct
import subprocess
import sys
import time
import zlib

from harness import (Session, button, check, click, click_xpath, fake_service, find, hermetic_env, present,
                     run_against_service, screenshot, sign_in_on_page, wait_until)

MAIN_URL = "zozavaza://localhost/index.html"
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def tiny_png(rgb):
    """A valid 2 x 2 PNG of one colour."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\x00" + bytes(rgb) * 2 for _ in range(2))
    return (PNG_SIGNATURE + chunk(b"IHDR", struct.pack(">IIBBBBB", 2, 2, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


# Makes a download link like the page's own and clicks it with a real click.
LINK = """
const a = document.createElement('a');
a.id = 'download-probe';
a.textContent = 'indir';
a.style.cssText = 'position:fixed;left:10px;top:10px;z-index:99999;padding:8px;background:#fff';
a.download = %s;
a.href = %s;
document.querySelectorAll('#download-probe').forEach((old) => old.remove());
document.body.appendChild(a);
return true;
"""

BLOB_LINK = """
const done = arguments[arguments.length - 1];
const a = document.createElement('a');
a.id = 'download-probe';
a.textContent = 'indir';
a.style.cssText = 'position:fixed;left:10px;top:10px;z-index:99999;padding:8px;background:#fff';
a.download = %s;
a.href = URL.createObjectURL(new Blob([%s], {type: 'text/csv'}));
document.querySelectorAll('#download-probe').forEach((old) => old.remove());
document.body.appendChild(a);
done(a.href);
"""


def js(value):
    return json.dumps(value)


def files(folder):
    return sorted(os.listdir(folder)) if os.path.isdir(folder) else []


def settled(folder, names):
    """The named files exist, none is empty and none is still being written."""
    present_names = files(folder)
    if any(n not in present_names for n in names):
        return False
    if any(n.endswith(".wkdownload") for n in present_names):
        return False
    return all(os.path.getsize(os.path.join(folder, n)) > 0 for n in names)


def click_link(d, script):
    d.s("POST", "/execute/sync", {"script": script, "args": []})
    click(d, "#download-probe")


def own_page_links(s, downloads):
    d = s.driver
    d.s("POST", "/timeouts", {"script": 20000})
    wait_until("the main page", lambda: d.s("GET", "/url", timeout=5) == MAIN_URL
               and d.eval("document.readyState") == "complete", 40)
    blue, red = tiny_png((0, 0, 255)), tiny_png((255, 0, 0))
    click_link(d, LINK % (js("qr-Masa 1.png"), js("data:image/png;base64," + base64.b64encode(blue).decode())))
    wait_until("the first download", lambda: settled(downloads, ["qr-Masa 1.png"]), 20)
    check("the data link is saved under its name", open(os.path.join(downloads, "qr-Masa 1.png"), "rb").read(), blue)

    click_link(d, LINK % (js("qr-Masa 1.png"), js("data:image/png;base64," + base64.b64encode(red).decode())))
    wait_until("the second download", lambda: settled(downloads, ["qr-Masa 1.png", "qr-Masa 1 (1).png"]), 20)
    check("the first file is kept", open(os.path.join(downloads, "qr-Masa 1.png"), "rb").read(), blue)
    check("the second one gets a number", open(os.path.join(downloads, "qr-Masa 1 (1).png"), "rb").read(), red)

    d.s("POST", "/execute/async", {"script": BLOB_LINK % (js("../../../kaçak rapor.csv"), js("a;b\n1;2\n")), "args": []})
    click(d, "#download-probe")
    wait_until("the blob download", lambda: settled(downloads, ["kaçak rapor.csv"]), 20)
    check("a blob link is saved inside the folder under a plain name",
          open(os.path.join(downloads, "kaçak rapor.csv"), "rb").read(), b"a;b\n1;2\n")
    check("nothing was written beside the download folder",
          sorted(f for f in os.listdir(os.path.dirname(downloads)) if f.endswith(".csv")), [])
    check("the window stays on its own page", d.s("GET", "/url"), MAIN_URL)
    d.eval("document.querySelectorAll('#download-probe').forEach((a) => a.remove()) || true")


def qr_dialog_download(s, downloads, shots):
    d = s.driver
    wait_until("the sign-in screen", lambda: present(d, '[data-testid="auth-card"]'), 40)
    sign_in_on_page(d)
    wait_until("the tables entry", lambda: present(d, '[data-testid="sidebar-entries"] [data-page="qr-menu"]'), 30)
    click(d, '[data-testid="sidebar-entries"] [data-page="qr-menu"]')
    wait_until("the tables", lambda: present(d, '[data-table-id="table_1"]'), 30)
    table = find(d, '[data-table-id="table_1"]')
    button = d.s("POST", f"/element/{table}/elements", {"using": "xpath", "value": ".//button[normalize-space()='QR Göster']"})
    d.s("POST", f"/element/{next(iter(button[0].values()))}/click", {})
    wait_until("the drawn QR code", lambda: present(d, '[data-testid="qr-dialog"] [data-drawn] canvas'), 30)
    time.sleep(0.3)
    path = os.path.join(shots, "download_qr_dialog.png")
    screenshot(s.env, path)
    print(f"screenshot: {path}")
    before = files(downloads)
    dialog = find(d, '[data-testid="qr-dialog"]')
    save = d.s("POST", f"/element/{dialog}/elements", {"using": "xpath", "value": ".//button[normalize-space()='İndir']"})
    d.s("POST", f"/element/{next(iter(save[0].values()))}/click", {})
    # Masa 1 was saved twice by the first part: this one is the third of its name.
    name = "qr-Masa 1 (2).png"
    wait_until("the QR download", lambda: settled(downloads, [name]), 30)
    data = open(os.path.join(downloads, name), "rb").read()
    check("the QR code is saved as a PNG", data[:8], PNG_SIGNATURE)
    size = subprocess.run(["identify", "-format", "%w %h", os.path.join(downloads, name)],
                          capture_output=True, text=True, check=True).stdout
    check("the PNG reads as the drawn code", size, "280 280")
    check("only that file was added", sorted(set(files(downloads)) - set(before)), [name])


CSV_BOM = b"\xef\xbb\xbf"


def istanbul_today():
    return time.strftime("%Y-%m-%d", time.gmtime(time.time() + 3 * 3600))


ESCAPE = "\ue00c"


def reports_csv_download(s, downloads):
    d = s.driver
    # The QR dialog of the part before is still open: Escape closes it, as a user would.
    d.s("POST", "/actions", {"actions": [{"type": "key", "id": "keyboard", "actions": [
        {"type": "keyDown", "value": ESCAPE}, {"type": "keyUp", "value": ESCAPE}]}]})
    wait_until("the QR dialog closed", lambda: not present(d, '[data-testid="qr-dialog"]'), 10)
    click(d, '[data-testid="sidebar-entries"] [data-page="raporlar"]')
    wait_until("the report's numbers", lambda: d.eval(
        "[...document.querySelectorAll('[data-testid=\"tile-revenue\"] [data-testid=\"tile-value\"]')]"
        ".some((e) => e.textContent.trim() !== '')"), 30)
    before = files(downloads)
    click_xpath(d, button("CSV İndir"))
    name = f"raporlar-monthly-{istanbul_today()}.csv"
    wait_until("the CSV download", lambda: settled(downloads, [name]), 30)
    data = open(os.path.join(downloads, name), "rb").read()
    check("the CSV starts with its byte-order mark", data[:3], CSV_BOM)
    lines = data[3:].decode("utf-8").split("\n")
    check("the CSV names its period first", lines[0], "Donem,monthly")
    check("the CSV holds the five numbers, one line each with a line feed",
          [line.split(",")[0] for line in lines[1:]], ["Toplam Gelir", "Net Kazanc", "Siparis", "Randevu", "Yeni Musteri"])
    check("each number is written plainly", all(line.split(",")[1].isdigit() for line in lines[1:]), True)
    check("only that file was added", sorted(set(files(downloads)) - set(before)), [name])


def scenario(args, tmp, _svc):
    app, _fixtures, _server, shots = args
    os.makedirs(shots, exist_ok=True)
    env = hermetic_env(tmp)
    downloads = os.path.join(tmp, "İndirilenler")
    env["XDG_DOWNLOAD_DIR"] = downloads
    with Session(app, env=env, tmp=tmp) as s:
        own_page_links(s, downloads)
        qr_dialog_download(s, downloads, shots)
        reports_csv_download(s, downloads)


def main():
    return run_against_service(__doc__, 4, ("Xvfb", "WebKitWebDriver", "import", "identify", "node"),
                               "movark-download-", fake_service, scenario)


if __name__ == "__main__":
    sys.exit(main())
