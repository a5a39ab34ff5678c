"""The real movark_setup under Xvfb, driven with xdotool (it reads no
arguments, so it has no automation switch): the page shows in its three
languages, the install runs with its progress bar, and the installed
desktop program starts.

usage: setup_test.py <movark_setup> <screenshot folder>
"""
import os
import shutil
import signal
import subprocess
import sys
import time

from harness import check, processes, start_xvfb, stop, wait_until
from setup_screen import (BAR, BUTTON, H, W, click, differs, green_pixels, setup_case,
                          setup_window, shoot, wait_for_page, xdo)


def main():
    case = setup_case(__doc__, "movark-setup-wp-", hold=True)
    binary, shots, tmp, env, hold, installed = (case.binary, case.shots, case.tmp, case.env,
                                                case.hold, case.installed)
    procs = []
    started = []
    try:
        procs.append(start_xvfb(env))
        setup = subprocess.Popen([binary], env=env)
        procs.append(setup)
        wid = setup_window(env)
        # The window part runs from memory: mapped from a memory file, never
        # written to disk.
        with open(f"/proc/{setup.pid}/maps") as f:
            maps = [" ".join(line.split()[5:]) for line in f]
        check("window part mapped from memory",
              any(m.startswith("/memfd:movark-setup-window") for m in maps), True)
        check("no window part file mapped", [m for m in maps if "movark_setup_window" in m or
                                             m.startswith(env["TMPDIR"])], [])
        geo = dict(l.split("=") for l in xdo(env, "getwindowgeometry", "--shell", wid).split("\n"))
        check("window size", (int(geo["WIDTH"]), int(geo["HEIGHT"])), (W, H))
        check("window centred", (int(geo["X"]), int(geo["Y"])), ((1280 - W) // 2, (800 - H) // 2))

        # The page has drawn once its primary button (green) is there.
        first = os.path.join(shots, "setup-en.png")
        wait_for_page(env, wid, first)

        # The language select is the first thing to take focus; a letter picks
        # the option that starts with it.
        xdo(env, "windowfocus", "--sync", wid)
        xdo(env, "key", "Tab")
        previous = first
        for lang, letter in (("tr", "t"), ("az", "a"), ("en", "e")):
            time.sleep(1.1)  # past the select's type-ahead, so each letter starts afresh
            xdo(env, "type", letter)
            path = os.path.join(shots, f"setup-{lang}.png")

            # A loaded machine may take a while to draw the new language.
            def rerendered(path=path, previous=previous):
                shoot(env, wid, path)
                return differs(env, previous, path)
            wait_until(f"the page re-rendered in {lang}", rerendered, 15, 0.3)
            print(f"ok - page re-rendered in {lang}", flush=True)
            previous = path
        check("English again as at first", differs(env, first, previous), False)

        # Install. The package (of a test build) waits at the start of its
        # install until the test lets it go, so the page is seen installing
        # however quick the install is.
        click(env, wid, BUTTON)
        try:
            wait_until("the package to wait for the test",
                       lambda: os.path.exists(os.path.join(hold, "held")), 20)
            bar = os.path.join(shots, "setup-installing.png")

            def bar_shown():
                shoot(env, wid, bar)
                return green_pixels(env, bar, *BAR) > 20
            wait_until("the progress bar", bar_shown, 20, 0.1)
            print("ok - progress bar shown while installing", flush=True)
            moved = os.path.join(shots, "setup-installing-moved.png")

            def bar_moved():
                shoot(env, wid, moved)
                return differs(env, bar, moved, (0, BAR[0], W, BAR[1]))
            wait_until("the progress bar to move", bar_moved, 20, 0.1)
            print("ok - progress bar moving", flush=True)
            check("nothing installed while the package waits", os.path.isfile(installed), False)
        finally:
            open(os.path.join(hold, "release"), "w").close()

        wait_until("the installed program", lambda: os.path.isfile(installed), 20)
        done = os.path.join(shots, "setup-done.png")

        def finished():
            shoot(env, wid, done)
            # The ticked "Launch Movark" box left of the centre, above the button.
            return green_pixels(env, done, 315, 345, 250, 290) > 100
        wait_until("the done state", finished, 20, 0.3)

        # Finish with "Launch Movark" ticked: the desktop program starts and the setup ends.
        click(env, wid, BUTTON)
        check("setup exit code", setup.wait(90), 0)
        wait_until("the desktop program", lambda: started.extend(
            processes(lambda exe: exe == installed)) or started, 20)
        check("installed desktop program running", bool(started), True)
        return 0
    finally:
        for pid in started:
            try:
                os.kill(pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        stop(procs)
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
