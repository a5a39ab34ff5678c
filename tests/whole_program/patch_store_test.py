#!/usr/bin/env python3
"""Whole-program test of the UI-patch crash guard on a store that cannot be
written: the real movark_desktop test build under Xvfb, in a network
namespace of its own, with a patch activated but not yet confirmed (its
first start still to come), signed at test time with the build's key.

1. The folder `ui` is read-only (a read-only bind mount, which holds for root
   too): the start cannot be counted, so the built-in interface is served
   and the store is left as it was.
2. Writable again: the start is counted and the patch is served.

usage: patch_store_test.py <movark_desktop> <fixtures dir> <renderer out dir>
Exits 77 (skipped) when a tool is missing.
"""
import os
import shutil
import sys
import tempfile

from attached import AttachedProgram, in_private_network
from downloads import DownloadArea
from harness import SKIP, check, hermetic_env, invoke, missing_tools, page_ready, wait_until
from update_test import patch_files, patched


def install_pending_patch(ui, fixtures, renderer_out, tmp):
    """The folder `ui` as activation leaves it; answers the patch's hash."""
    area = DownloadArea(os.path.join(tmp, "area"), os.path.join(fixtures, "updater.key"),
                        "https://localhost")
    frontend = area.ui_patch(patch_files(renderer_out))
    shutil.copytree(os.path.join(area.folder, "ui-objects"), os.path.join(ui, "objects"))
    shutil.copy(area.path("ui-manifest.json"), os.path.join(ui, "active.json"))
    shutil.copy(area.path("ui-manifest.json.sig"), os.path.join(ui, "active.sig"))
    with open(os.path.join(ui, "pending"), "w") as f:
        f.write(frontend + ":0")
    return frontend


def read(path):
    with open(path) as f:
        return f.read()


def start(app, env, prefix=()):
    p = AttachedProgram(app, env, prefix).__enter__()
    d = p.session()
    wait_until("the page", lambda: page_ready(d), 40)
    answer = invoke(d, "ui_patch_status")
    assert answer["ok"], answer
    return p, d, answer["value"]


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    missing = missing_tools("Xvfb", "WebKitWebDriver", "bwrap", "minisign")
    if missing:
        print("SKIP: missing " + ", ".join(missing))
        return SKIP
    outer = in_private_network()
    if outer is not None:
        return outer
    app, fixtures, renderer_out = (os.path.abspath(a) for a in sys.argv[1:])
    tmp = tempfile.mkdtemp(prefix="movark-patch-store-")
    try:
        env = hermetic_env(tmp)
        ui = os.path.join(env["XDG_DATA_HOME"], "com.movark.desktop", "ui")
        os.makedirs(ui)
        frontend = install_pending_patch(ui, fixtures, renderer_out, tmp)

        locked = ["bwrap", "--dev-bind", "/", "/", "--ro-bind", ui, ui, "--die-with-parent", "--"]
        p, d, status = start(app, env, locked)
        try:
            check("a start that cannot be counted serves the built-in page", patched(d), False)
            check("no patch is active", status["activeHash"], None)
            check("the patch is still pending", status["pendingHash"], frontend)
        finally:
            p.__exit__(None, None, None)
        check("the marker is left as it was", read(os.path.join(ui, "pending")), frontend + ":0")
        check("the patch's files are left", os.path.isfile(os.path.join(ui, "active.json")), True)

        p, d, status = start(app, env)
        try:
            check("once the start is counted the patch is served", patched(d), True)
            check("the patch is active", status["activeHash"], frontend)
        finally:
            p.__exit__(None, None, None)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
