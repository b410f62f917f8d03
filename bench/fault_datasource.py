#!/usr/bin/env python3
"""Kills the data-source flow at random points and checks that no data source is lost, emptied or
left half-written: every file passes SQLite's checks and holds the rows written before the kill.

    bench/fault_datasource.py [--build-dir build] [--rounds 50] [--seed 1]

Each round starts build/bench/fault_datasource on one home folder kept across the rounds, kills it with
SIGKILL after a random time, and runs its check. Prints "N tried, N kept"; exits 1 when any round lost data.
"""
import argparse
import os
import random
import signal
import subprocess
import sys
import tempfile
import time


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", default="build")
    parser.add_argument("--rounds", type=int, default=50)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--max-wait", type=float, default=1.5, help="longest run before the kill, seconds")
    args = parser.parse_args()
    driver = os.path.join(args.build_dir, "bench", "fault_datasource")
    rng = random.Random(args.seed)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    kept = 0
    with tempfile.TemporaryDirectory(prefix="pelomar-faults-") as home:
        env["HOME"] = home
        for round_no in range(1, args.rounds + 1):
            run = subprocess.Popen([driver, "--home", home, "--seed", str(rng.randrange(1 << 31))],
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env)
            time.sleep(rng.uniform(0.05, args.max_wait))
            run.send_signal(signal.SIGKILL)
            out = run.communicate()[0].decode(errors="replace").strip().splitlines()
            last = out[-1] if out else "(nothing)"
            check = subprocess.run([driver, "--home", home, "--check"], capture_output=True, env=env)
            report = check.stdout.decode(errors="replace").strip()
            ok = check.returncode == 0
            kept += ok
            print(f"round {round_no}: killed after '{last}': {report.splitlines()[-1] if report else '?'}")
            if not ok:
                print(report)
    print(f"{args.rounds} tried, {kept} kept")
    return 0 if kept == args.rounds else 1


if __name__ == "__main__":
    sys.exit(main())
