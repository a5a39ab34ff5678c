"""What the X server shows of movark_setup's window (xdotool, ImageMagick):
the window, its pixels, and the places of the page's controls in it; and the
start every test of that window shares."""
import os
import subprocess
import sys
import tempfile
from types import SimpleNamespace

from harness import SKIP, hermetic_env, missing_tools, wait_until

W, H = 660, 440
BUTTON = (330, 376)  # the primary button, in window coordinates, in every state
CLOSE = (634, 23)  # the title bar's close button
SELECT = (40, 10, 170, 36)  # the language select's box (left, top, right, bottom)
BAR = (300, 350)  # the rows where the progress bar shows (top, bottom)


def xdo(env, *args):
    return subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True,
                          timeout=30).stdout.strip()


def shoot(env, wid, path):
    subprocess.run(["import", "-window", wid, path], env=env, check=True, timeout=30)


def pixels(env, path, left, top, right, bottom):
    """(r, g, b) of every pixel of the box [left, right) x [top, bottom) of the shot."""
    out = subprocess.run(["convert", path, "-crop", f"{right - left}x{bottom - top}+{left}+{top}",
                          "+repage", "-depth", "8", "txt:-"], env=env, capture_output=True,
                         text=True, check=True).stdout
    found = []
    for line in out.splitlines()[1:]:
        try:
            found.append(tuple(int(v) for v in line.split("(")[1].split(")")[0].split(",")[:3]))
        except (IndexError, ValueError):
            continue
    return found


def green_pixels(env, path, top, bottom, left=0, right=W):
    """Pixels of the box [left, right) x [top, bottom) of the shot that are clearly green."""
    return sum(1 for r, g, b in pixels(env, path, left, top, right, bottom)
               if g > r + 40 and g > b + 40)


def differs(env, a, b, box=None):
    """Whether two shots, or the same box (left, top, right, bottom) of both, differ in more
    than a few pixels."""
    if box:
        changed = sum(1 for p, q in zip(pixels(env, a, *box), pixels(env, b, *box))
                      if max(abs(u - v) for u, v in zip(p, q)) > 24)
        return changed > 20
    r = subprocess.run(["compare", "-metric", "AE", a, b, "null:"], env=env,
                       capture_output=True, text=True)
    return int(float(r.stderr.split()[0] or 0)) > 200


def setup_window(env):
    """Id of the setup's window once it is shown (named "Movark")."""
    found = []

    def shown():
        wid = xdo(env, "search", "--name", "^Movark$").split("\n")[0]
        if wid:
            found.append(wid)
        return bool(wid)
    wait_until("the setup window", shown, 20)
    return found[0]


def wait_for_page(env, wid, path):
    """Waits until the page has drawn its primary button (green) and keeps the shot."""
    def drawn():
        shoot(env, wid, path)
        return green_pixels(env, path, 350, 400) > 1000
    wait_until("the page", drawn, 20, 0.3)


def click(env, wid, at):
    xdo(env, "mousemove", "--window", wid, str(at[0]), str(at[1]))
    xdo(env, "click", "1")


def scratch_env(tmp):
    """A hermetic environment in `tmp` whose temporary directory is its own."""
    env = hermetic_env(tmp)
    env["TMPDIR"] = os.path.join(tmp, "tmp")
    os.makedirs(env["TMPDIR"])
    return env


def setup_case(doc, prefix, tools=("Xvfb", "xdotool", "import", "convert", "compare"),
               hold=False):
    """The start of a test called with <movark_setup> <screenshot folder>: ends
    the script with 2 on wrong usage and 77 (skipped) when a tool is missing.
    Makes the screenshot folder and a scratch folder (the caller removes
    `tmp`) whose environment starts the page in English (an English tag);
    with `hold`, the package of a test build waits at the start of its
    install until the test writes "release" into the folder `hold`."""
    if len(sys.argv) != 3:
        print(doc)
        sys.exit(2)
    missing = missing_tools(*tools)
    if missing:
        print("skip: missing " + ", ".join(missing))
        sys.exit(SKIP)
    binary, shots = sys.argv[1], sys.argv[2]
    os.makedirs(shots, exist_ok=True)
    tmp = tempfile.mkdtemp(prefix=prefix)
    env = scratch_env(tmp)
    env["LANG"] = env["LC_ALL"] = "C.UTF-8"
    held = None
    if hold:
        held = os.path.join(tmp, "hold")
        os.makedirs(held)
        env["MOVARK_TEST_PACKAGE_HOLD"] = held
    # The configuration's main binary name, under the user's data folder.
    installed = os.path.join(env["XDG_DATA_HOME"], "Movark", "Movark")
    return SimpleNamespace(binary=binary, shots=shots, tmp=tmp, env=env, hold=held,
                           installed=installed)
