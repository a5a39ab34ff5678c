"""The real movark_setup under Xvfb when its page's web process is killed (as
the system's out-of-memory killer would), one setup program per case:

- before the install: the setup page comes back, ready to install;
- after a finished or a failed install: the setup page comes back at that
  end (Finish under "Launch Movark", or the error with "Open classic
  installer"), never ready to install again;
- while an install runs: the window shows its built-in page (in the language
  the page showed) instead of a fresh setup page, a close request does not
  end the setup, the install runs to its end and the built-in page shows that
  end, whose link leads back to the setup page at that end, finished or
  failed; closing then ends the setup.

usage: setup_page_process_test.py <movark_setup> <screenshot folder>
"""
import os
import shutil
import signal
import subprocess
import sys
import time

from attached import descendants
from harness import check, request_close, start_xvfb, stop, wait_until
from setup_screen import (BUTTON, click, differs, green_pixels, pixels, setup_case, setup_window,
                          shoot, xdo)

# Rows of the primary button: green on the setup page in every state.
BUTTON_ROWS = (350, 400)
LINK = (330, 311)  # the built-in page's link back, once the install has ended


class Case:
    """One movark_setup on the test's screen, its package held at the start of
    its install until released."""

    def __init__(self, binary, env, hold, shots, name):
        self.env, self.hold, self.shots, self.name = env, hold, shots, name
        for mark in ("held", "release"):
            if os.path.exists(os.path.join(hold, mark)):
                os.remove(os.path.join(hold, mark))
        self.proc = subprocess.Popen([binary], env=env)
        self.wid = setup_window(env)

    def shot(self, what):
        return os.path.join(self.shots, f"setup-pp-{self.name}-{what}.png")

    def release(self):
        open(os.path.join(self.hold, "release"), "w").close()

    def install(self):
        """Starts the install and waits until its package runs."""
        click(self.env, self.wid, BUTTON)
        wait_until("the package to wait for the test",
                   lambda: os.path.exists(os.path.join(self.hold, "held")), 20)

    def settled(self, what, probe, limit=30):
        """Waits until the window's shot satisfies `probe(path)` and answers the shot."""
        path = self.shot(what)

        def shown():
            shoot(self.env, self.wid, path)
            return probe(path)
        wait_until(what, shown, limit, 0.3)
        return path

    def kill_page(self):
        pages = descendants(self.proc.pid, "WebKitWebProcess")
        check(f"{self.name}: one page process", len(pages), 1)
        os.kill(pages[0], signal.SIGKILL)
        wait_until("a new page process", lambda: descendants(self.proc.pid, "WebKitWebProcess")
                   not in ([], pages), 30, 0.2)

    def shows_again(self, reference, what):
        """After the page's process ended: the window shows the setup page as
        it was (the shot `reference`) and keeps showing it. The old page's last
        frame can stay on screen until the new page draws, so one matching shot
        proves nothing: it must match for a while."""
        path = self.shot(what)
        since = []

        def same():
            shoot(self.env, self.wid, path)
            if green_pixels(self.env, path, *BUTTON_ROWS) > 1000 and \
                    not differs(self.env, reference, path):
                since.append(since[0] if since else time.time())
                return time.time() - since[0] >= 2.5
            since.clear()
            return False
        try:
            wait_until(what, same, 30, 0.3)
        except AssertionError as e:
            raise AssertionError(f"{self.name}: {e} (shot {path}, expected as {reference})") from None
        print(f"ok - {self.name}: {what}", flush=True)

    def close(self):
        request_close(self.env, self.wid)
        check(f"{self.name}: setup exit code after closing", self.proc.wait(30), 0)


def block_install(env, blocked):
    """The program folder taken by a file (the install fails) or free again."""
    folder = os.path.join(env["XDG_DATA_HOME"], "Movark")
    if os.path.isdir(folder):
        shutil.rmtree(folder)
    elif os.path.exists(folder):
        os.remove(folder)
    if blocked:
        with open(folder, "w") as f:
            f.write("in the way")


def ready(env, path):
    return green_pixels(env, path, *BUTTON_ROWS) > 1000


def failed(env, path):
    """The failed install's error, in red under its heading."""
    red = sum(1 for r, g, b in pixels(env, path, 100, 258, 560, 284) if r > g + 80 and r > b + 60)
    return ready(env, path) and red > 100


def finished(env, path):
    """The end's "Finish" under a ticked "Launch Movark"."""
    return ready(env, path) and green_pixels(env, path, 315, 345, 250, 290) > 100


def before_install(c):
    first = c.settled("ready", lambda p: ready(c.env, p))
    c.kill_page()
    c.shows_again(first, "ready again after the page ended")
    c.close()


def after_install(c, env, ok):
    c.settled("ready", lambda p: ready(c.env, p))
    c.release()
    c.install()
    if ok:
        end = c.settled("finished", lambda p: finished(env, p))
    else:
        end = c.settled("failed", lambda p: failed(env, p))
    c.kill_page()
    c.shows_again(end, "the install's end again after the page ended")
    c.close()
    return end


def during_install(c, env, installed, failed_reference):
    """Turkish picked in the language select: the built-in page follows the
    page's choice, not the system's. With `failed_reference` the install
    fails and the setup page it leads back to is that shot (English)."""
    english = c.settled("ready", lambda p: ready(env, p))
    before = english
    if not failed_reference:
        xdo(env, "windowfocus", "--sync", c.wid)
        xdo(env, "key", "Tab")
        xdo(env, "type", "t")
        before = c.settled("turkish", lambda p: differs(env, english, p), 15)
    c.install()
    c.kill_page()

    # The built-in page: no setup page (its primary button is green in
    # every state), and no page process of the old one.
    stopped = c.settled("built-in page", lambda p: green_pixels(env, p, *BUTTON_ROWS) < 50 and
                        differs(env, before, p))
    time.sleep(1)  # a reload of the setup page would show by now
    shoot(env, c.wid, stopped)
    check(f"{c.name}: setup page not loaded again while installing",
          green_pixels(env, stopped, *BUTTON_ROWS) < 50, True)
    subprocess.run(["import", "-window", "root", c.shot("built-in-screen")], env=env, check=True,
                   timeout=30)

    # Closing is refused while the install runs.
    request_close(env, c.wid)
    time.sleep(1.5)
    check(f"{c.name}: setup still running after a close request", c.proc.poll(), None)
    check(f"{c.name}: window still shown", setup_window(env), c.wid)

    c.release()
    if not failed_reference:
        wait_until("the installed program", lambda: os.path.isfile(installed), 30)
    c.settled("the install's end on the built-in page", lambda p: differs(env, stopped, p))
    check(f"{c.name}: setup still running once the install ended", c.proc.poll(), None)

    # Its link goes back to the setup page, at the install's end.
    click(env, c.wid, LINK)
    if failed_reference:
        c.shows_again(failed_reference, "the setup page at the failed install")
    else:
        c.settled("the setup page at its end", lambda p: finished(env, p), 20)
    # The install is over: a close request ends the setup.
    c.close()


def main():
    case = setup_case(__doc__, "movark-setup-pp-", hold=True)
    binary, shots, tmp, env, hold, installed = (case.binary, case.shots, case.tmp, case.env,
                                                case.hold, case.installed)
    procs = []
    c = None
    try:
        procs.append(start_xvfb(env))
        c = Case(binary, env, hold, shots, "before")
        before_install(c)
        c = Case(binary, env, hold, shots, "after-finished")
        after_install(c, env, ok=True)
        block_install(env, True)
        c = Case(binary, env, hold, shots, "after-failed")
        failed = after_install(c, env, ok=False)
        c = Case(binary, env, hold, shots, "during-failed")
        during_install(c, env, installed, failed)
        block_install(env, False)
        c = Case(binary, env, hold, shots, "during-finished")
        during_install(c, env, installed, None)
        return 0
    finally:
        if c:
            c.release()
            procs.append(c.proc)
        stop(procs)
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
