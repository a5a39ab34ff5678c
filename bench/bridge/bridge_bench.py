#!/usr/bin/env python3
"""Runs bridge_round_trip on a private Xvfb screen with its data folder in
memory (/dev/shm when there is one), so that the figures are the bridge's and
not the disk's: both sides store their objects in the same place.

usage: bridge_bench.py <bridge_round_trip> [rounds]
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "whole_program"))
from harness import hermetic_env, missing_tools, start_xvfb, stop  # noqa: E402


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    if missing_tools("Xvfb") or not os.access(sys.argv[1], os.X_OK):
        print("bridge: unavailable (needs Xvfb and the built program)")
        return 0
    memory = "/dev/shm" if os.path.isdir("/dev/shm") and os.access("/dev/shm", os.W_OK) else None
    tmp = tempfile.mkdtemp(prefix="movark-bridge-", dir=memory)
    procs = []
    try:
        env = hermetic_env(os.path.join(tmp, "home"))
        procs.append(start_xvfb(env))
        run = subprocess.run([sys.argv[1], os.path.join(tmp, "data")] + sys.argv[2:3], env=env,
                             timeout=600)
        if run.returncode < 0:
            print(f"bridge: the benchmark program ended by signal {-run.returncode}")
            return 1
        return run.returncode
    finally:
        stop(procs)
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
