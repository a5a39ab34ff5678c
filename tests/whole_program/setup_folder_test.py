"""The real movark_setup under Xvfb when the temporary directory already holds
a folder "movark-setup-<uid>" that is not private: another user's (when the
test runs as root) or one left open to everyone. The setup leaves that folder
alone, works in a fresh private folder of its own, shows its page, installs,
and removes its folder when it ends.

The system asks for dark colours here (GTK_THEME): the page's shot is kept,
and its language select has to be drawn as the page styles it, light text on
the page's dark bar, not as the engine's light box.

usage: setup_folder_test.py <movark_setup> <screenshot folder>
"""
import os
import shutil
import stat
import subprocess
import sys

from harness import check, start_xvfb, stop, wait_until
from setup_screen import (BUTTON, CLOSE, SELECT, click, green_pixels, pixels, setup_case,
                          setup_window, shoot, wait_for_page)

OTHER_USER = 65534


def luma(rgb):
    r, g, b = rgb
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def descendants(pid):
    """Pids of the process's children, their children, and so on."""
    found = []
    try:
        tasks = os.listdir(f"/proc/{pid}/task")
    except OSError:
        return found
    for tid in tasks:
        try:
            with open(f"/proc/{pid}/task/{tid}/children") as f:
                kids = [int(k) for k in f.read().split()]
        except OSError:
            continue
        for kid in kids:
            found += [kid] + descendants(kid)
    return found


def running(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def folder(path):
    st = os.lstat(path)
    return stat.S_ISDIR(st.st_mode), st.st_uid, stat.S_IMODE(st.st_mode)


def main():
    case = setup_case(__doc__, "movark-setup-folder-", ("Xvfb", "xdotool", "import", "convert"))
    binary, shots, tmp, env, installed = case.binary, case.shots, case.tmp, case.env, case.installed
    temp = env["TMPDIR"]
    env["GTK_THEME"] = "Adwaita:dark"
    uid = os.geteuid()

    planted = os.path.join(temp, f"movark-setup-{uid}")
    os.mkdir(planted)
    if uid == 0:
        os.chown(planted, OTHER_USER, OTHER_USER)
        os.chmod(planted, 0o755)
    else:
        os.chmod(planted, 0o777)
    found = folder(planted)
    print(f"# planted {planted}: owner {found[1]}, mode {found[2]:o}", flush=True)

    def own_folders():
        return [n for n in os.listdir(temp) if n.startswith(f"movark-setup-{uid}-")]

    procs = []
    try:
        procs.append(start_xvfb(env))
        setup = subprocess.Popen([binary], env=env)
        procs.append(setup)
        wid = setup_window(env)
        page = os.path.join(shots, "setup-dark.png")
        wait_for_page(env, wid, page)
        # The select is the page's: light text straight on the dark bar.
        box = pixels(env, page, *SELECT)
        light = sum(1 for p in box if luma(p) > 150)
        print(f"# select box: {light} of {len(box)} pixels light", flush=True)
        check("select text drawn", light > 20, True)
        check("select on the dark bar, not a light box", light < len(box) // 4, True)

        ours = own_folders()
        check("one fresh folder of its own", len(ours), 1)
        check("its folder is private", folder(os.path.join(temp, ours[0])), (True, uid, 0o700))

        click(env, wid, BUTTON)
        wait_until("the installed program", lambda: os.path.isfile(installed), 30)
        done = os.path.join(shots, "setup-dark-done.png")

        def finished():
            shoot(env, wid, done)
            return green_pixels(env, done, 315, 345, 250, 290) > 100
        wait_until("the done state", finished, 20, 0.3)
        engine = descendants(setup.pid)  # the web engine's processes outlive the setup
        click(env, wid, CLOSE)
        check("setup exit code", setup.wait(90), 0)
        wait_until("the engine's processes to end",
                   lambda: not any(running(p) for p in engine), 20)
        check("its folder removed", own_folders(), [])
        check("the planted folder left as it was", folder(planted), found)
        check("nothing put in the planted folder", os.listdir(planted), [])
        return 0
    finally:
        stop(procs)
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
