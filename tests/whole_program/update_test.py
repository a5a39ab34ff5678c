#!/usr/bin/env python3
"""Whole-program test of updates: the real movark_desktop test build against
the fake service's download area on 127.0.0.1, under Xvfb.

1. A signed UI patch is fetched, stored and activated by the page, reloaded
   into, confirmed, and still served after a restart.
2. A release-control document that blocks the patch evicts it: the window
   reloads on the embedded page.
3. A signed program release is found, downloaded with visible progress, and
   installed when the user restarts: the stand-in package starts with "/S".

usage: update_test.py <movark_desktop> <fixtures dir> <server.mjs> <renderer out dir>
Exits 77 (skipped) when a tool is missing or the service cannot start (its port taken).
"""
import os
import sys

from downloads import DownloadArea, stand_in_package
from harness import (FakeService, Session, check, hermetic_env, invoke, page_ready, run_against_service,
                     service_origin, wait_until)

MARK = '<meta name="movark-ui-patch" content="test"/>'


def patched(d):
    return d.eval("document.querySelector('meta[name=\"movark-ui-patch\"]') !== null")


def card(d):
    return d.eval("(e => e && [e.dataset.status, e.dataset.progress || null])"
                  "(document.querySelector('[data-testid=\"update-card\"]'))")


def status(d):
    answer = invoke(d, "ui_patch_status")
    assert answer["ok"], answer
    return answer["value"]


def patch_files(renderer_out):
    """index.html with a mark, and the largest script unchanged (well over one 32 KiB slice)."""
    with open(os.path.join(renderer_out, "index.html"), encoding="utf-8") as f:
        html = f.read()
    files = {"index.html": html.replace("<head>", "<head>" + MARK, 1).encode()}
    chunks = os.path.join(renderer_out, "_next", "static", "chunks")
    biggest = max((os.path.join(chunks, n) for n in os.listdir(chunks) if n.endswith(".js")), key=os.path.getsize)
    with open(biggest, "rb") as f:
        files[os.path.relpath(biggest, renderer_out)] = f.read()
    assert len(files) == 2 and len(max(files.values(), key=len)) > 32 * 1024
    return files


def first_run(s, frontend):
    d = s.driver
    d.s("POST", "/timeouts", {"script": 20000})
    wait_until("the page", lambda: page_ready(d), 40)
    wait_until("the UI-patch card", lambda: (card(d) or [None])[0] == "ui-patch-ready", 20)
    check("the shell serves the new patch", status(d)["activeHash"], frontend)
    d.eval("document.querySelector('[data-testid=\"update-card-action\"]').click()")
    wait_until("the patched page", lambda: page_ready(d) and patched(d), 20)
    print("ok - the reload shows the patched page", flush=True)
    wait_until("the patch confirmed", lambda: status(d)["pendingHash"] is None, 10)
    print("ok - the running page confirmed the patch", flush=True)


def second_run(s, area, frontend, record):
    d = s.driver
    d.s("POST", "/timeouts", {"script": 20000})
    wait_until("the page after the restart", lambda: page_ready(d), 40)
    check("the restart serves the patched page", patched(d), True)
    check("the patch is active and confirmed", [status(d)[k] for k in ("activeHash", "pendingHash")],
          [frontend, None])

    # The service switches the patch off.
    area.withdraw("ui-manifest.json")
    area.release_control(uiPatch={"enabled": True, "blockedHashes": [frontend]})
    d.eval("window.__native__.emit('desktop:check-updates')")
    wait_until("the embedded page", lambda: page_ready(d) and not patched(d), 20)
    check("release control evicted the patch", status(d)["activeHash"], None)

    # A program release: found, downloaded with progress, installed on restart.
    # Published only once the reloaded page's start-up check is over: one found
    # at start is installed before the panel shows.
    wait_until("the notifier", lambda: d.eval("document.querySelector('[data-testid=\"startup-splash\"]') === null"), 20)
    area.release("1.0.22", stand_in_package(record), "Movark_1.0.22_x64-setup.exe")
    d.eval("window.__native__.emit('desktop:check-updates')")
    seen = set()

    def ready():
        c = card(d) or [None, None]
        if c[0] == "downloading" and c[1] is not None:
            seen.add(int(c[1]))
        return c[0] == "ready"

    wait_until("the downloaded update", ready, 30, step=0.03)
    check("the card showed progress on the way", any(0 < p < 100 for p in seen), True)
    d.eval("document.querySelector('[data-testid=\"update-card-action\"]').click()")
    wait_until("the stand-in package to run", lambda: os.path.exists(record) and os.path.getsize(record) > 0, 20)
    with open(record) as f:
        check("the package was started quietly", f.read().split("\n")[:1], ["/S"])


def start_service(args, tmp):
    _app, fixtures, server, _renderer_out = args
    area = DownloadArea(os.path.join(tmp, "downloads"), os.path.join(fixtures, "updater.key"),
                        service_origin(fixtures))
    area.release_control()
    svc = FakeService(server, fixtures, downloads=area.folder)
    svc.area = area
    return svc


def scenario(args, tmp, svc):
    app, _fixtures, _server, renderer_out = args
    env = hermetic_env(tmp)
    frontend = svc.area.ui_patch(patch_files(renderer_out))
    with Session(app, env=env, tmp=tmp) as s:
        first_run(s, frontend)
    record = os.path.join(tmp, "installer-args.txt")
    with Session(app, env=env, tmp=tmp) as s:
        second_run(s, svc.area, frontend, record)


def main():
    return run_against_service(__doc__, 4, ("Xvfb", "WebKitWebDriver", "node", "minisign"), "movark-update-",
                               start_service, scenario)


if __name__ == "__main__":
    sys.exit(main())
