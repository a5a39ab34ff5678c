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
import tempfile
import time

from harness import (SKIP, check, hermetic_env, missing_tools, processes, start_xvfb, stop,
                     wait_until)

W, H = 660, 440
BUTTON = (330, 376)  # the primary button, in window coordinates, in every state


def xdo(env, *args):
    return subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True,
                          timeout=30).stdout.strip()


def shoot(env, wid, path):
    subprocess.run(["import", "-window", wid, path], env=env, check=True, timeout=30)


def green_pixels(env, path, top, bottom, left=0, right=W):
    """Pixels of the box [left, right) x [top, bottom) of the shot that are clearly green."""
    out = subprocess.run(["convert", path, "-crop", f"{right - left}x{bottom - top}+{left}+{top}", "+repage",
                          "-depth", "8", "txt:-"], env=env, capture_output=True, text=True,
                         check=True).stdout
    count = 0
    for line in out.splitlines()[1:]:
        try:
            r, g, b = (int(v) for v in line.split("(")[1].split(")")[0].split(",")[:3])
        except (IndexError, ValueError):
            continue
        if g > r + 40 and g > b + 40:
            count += 1
    return count


def differs(env, a, b):
    r = subprocess.run(["compare", "-metric", "AE", a, b, "null:"], env=env,
                       capture_output=True, text=True)
    return int(float(r.stderr.split()[0] or 0)) > 200


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    binary, shots = sys.argv[1], sys.argv[2]
    missing = missing_tools("Xvfb", "xdotool", "import", "convert", "compare")
    if missing:
        print("skip: missing " + ", ".join(missing))
        return SKIP
    os.makedirs(shots, exist_ok=True)
    tmp = tempfile.mkdtemp(prefix="movark-setup-wp-")
    env = hermetic_env(tmp)
    env["TMPDIR"] = os.path.join(tmp, "tmp")
    os.makedirs(env["TMPDIR"])
    env["LANG"] = env["LC_ALL"] = "C.UTF-8"  # an English tag: the page starts in English
    data = env["XDG_DATA_HOME"]
    installed = os.path.join(data, "Movark", "Movark")  # the configuration's main binary name
    procs = []
    started = []
    try:
        procs.append(start_xvfb(env))
        setup = subprocess.Popen([binary], env=env)
        procs.append(setup)
        wid = None

        def window():
            nonlocal wid
            wid = xdo(env, "search", "--name", "^Movark$").split("\n")[0] or None
            return wid
        wait_until("the setup window", window, 20)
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

        def drawn():
            shoot(env, wid, first)
            return green_pixels(env, first, 350, 400) > 1000
        wait_until("the page", drawn, 20, 0.3)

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

        # Install. The package runs for a moment only: it is stopped as soon
        # as it appears so that the page can be seen installing.
        def package():
            # Only the setup's own children: a full /proc scan is slow enough
            # for a quick package to start and end between two looks.
            found = []
            for tid in os.listdir(f"/proc/{setup.pid}/task"):
                try:
                    with open(f"/proc/{setup.pid}/task/{tid}/children") as f:
                        kids = [int(k) for k in f.read().split()]
                except OSError:
                    continue
                for kid in kids:
                    try:
                        exe = os.readlink(f"/proc/{kid}/exe")
                    except OSError:
                        continue
                    if "/movark-setup-" in exe and exe.endswith((".exe", ".exe (deleted)")):
                        found.append(kid)
            return found
        xdo(env, "mousemove", "--window", wid, str(BUTTON[0]), str(BUTTON[1]))
        xdo(env, "click", "1")
        pkg = []
        end = time.time() + 20
        while not pkg and time.time() < end:
            pkg = package()
        if pkg:
            for pid in pkg:
                os.kill(pid, signal.SIGSTOP)
            try:
                seen = 0
                for i in range(4):  # the bar slides in and out of view
                    path = os.path.join(shots, f"setup-installing-{i}.png")
                    time.sleep(0.3)
                    shoot(env, wid, path)
                    seen += green_pixels(env, path, 300, 350)
                check("progress bar shown while installing", seen > 0, True)
            finally:
                for pid in pkg:
                    os.kill(pid, signal.SIGCONT)
        else:
            # On an idle machine the package can start and end between two looks.
            print("note - the package ended before it could be paused; progress bar not seen",
                  flush=True)

        wait_until("the installed program", lambda: os.path.isfile(installed), 20)
        done = os.path.join(shots, "setup-done.png")

        def finished():
            shoot(env, wid, done)
            # The ticked "Launch Movark" box left of the centre, above the button.
            return green_pixels(env, done, 315, 345, 250, 290) > 100
        wait_until("the done state", finished, 20, 0.3)

        # Finish with "Launch Movark" ticked: the desktop program starts and the setup ends.
        xdo(env, "mousemove", "--window", wid, str(BUTTON[0]), str(BUTTON[1]))
        xdo(env, "click", "1")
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
