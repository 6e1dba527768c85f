#!/usr/bin/env python3
"""Soak: plays the shipped replays headless in the sanitizer build, in a loop,
for a given time, and reports leaks, the game's resident memory at the start
and the end, and every sanitizer report.

usage: scripts/soak [MINUTES]   (default 30; make soak)

Each round plays every replay twice: once on a fresh save and once on a save
carried over from all the rounds before. The sanitizer build is configured as
the Makefile's test-asan does (folder build-asan, or $SOAK_BUILD) and built if
needed. Exits 1 if any run leaked, crashed, hung, failed or reported anything.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
BUILD = ROOT / os.environ.get("SOAK_BUILD", "build-asan")
GAME = BUILD / "formicary"
REPLAYS = ROOT / "data" / "replays"
RUN_TIMEOUT = 600  # seconds; a run past it hangs

# What the sanitizers print when they find something.
REPORT = re.compile(
    r"ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|SUMMARY: \w+Sanitizer")
SUMMARY = re.compile(r"^formicary: (\d+) frames .*peak memory (\d+) MB$", re.M)


def build():
    steps = [["cmake", "--build", str(BUILD), "--target", "formicary", "-j",
              str(os.cpu_count() or 4)]]
    if not (BUILD / "CMakeCache.txt").exists():
        steps.insert(0, ["cmake", "-S", str(ROOT), "-B", str(BUILD), "-DCMAKE_BUILD_TYPE=Debug",
                         "-DFORMICARY_SANITIZE=ON", "-DFORMICARY_BENCH=OFF"])
    for step in steps:
        if subprocess.run(step).returncode != 0:
            sys.exit(f"soak: the sanitizer build failed: {' '.join(step)}")


def frame_time(replay):
    """The --fixed-dt a replay's header asks for (a number or 1/N), else 0.02."""
    for line in replay.read_text().splitlines():
        if not line.startswith("#"):
            break
        m = re.search(r"--fixed-dt (\d+)/(\d+)|--fixed-dt ([0-9.e-]+\d)", line)
        if m:
            return str(int(m[1]) / int(m[2])) if m[1] else m[3]
    return "0.02"


def play(replay, save, seed):
    env = dict(os.environ)
    env["ASAN_OPTIONS"] = "detect_leaks=1:" + env.get("ASAN_OPTIONS", "")
    env["UBSAN_OPTIONS"] = "print_stacktrace=1:" + env.get("UBSAN_OPTIONS", "")
    args = [str(GAME), "--headless", "--save-dir", str(save), "--culture", "en-US",
            "--seed", str(seed), "--fixed-dt", frame_time(replay), "--replay", str(replay)]
    start = time.monotonic()
    try:
        r = subprocess.run(args, env=env, capture_output=True, text=True, errors="replace",
                           timeout=RUN_TIMEOUT)
        code, out, err = r.returncode, r.stdout, r.stderr
    except subprocess.TimeoutExpired as e:
        code = "timeout"
        out = (e.stdout or b"").decode(errors="replace")
        err = (e.stderr or b"").decode(errors="replace")
    return code, out, err, time.monotonic() - start


def main():
    try:
        minutes = float(sys.argv[1]) if len(sys.argv) > 1 else 30.0
    except ValueError:
        minutes = 0.0
    if not 0 < minutes < 1e6 or len(sys.argv) > 2:
        sys.exit("usage: scripts/soak [MINUTES]")
    build()
    replays = sorted(REPLAYS.glob("*.replay"))
    if not replays:
        sys.exit(f"soak: no replays in {REPLAYS}")
    work = Path(tempfile.mkdtemp(prefix="formicary-soak-"))
    carried = work / "carried"
    deadline = time.monotonic() + minutes * 60
    runs, frames, problems = 0, 0, []
    rss = []  # (round, replay, carried, peak MB)
    rounds = 0
    print(f"soak: {len(replays)} replays, {minutes:g} minutes, {GAME}", flush=True)
    while time.monotonic() < deadline:
        rounds += 1
        for replay in replays:
            for save in (work / f"fresh-{runs}", carried):
                if time.monotonic() >= deadline:
                    break
                code, out, err, took = play(replay, save, seed=runs + 1)
                runs += 1
                m = SUMMARY.search(out)
                if m:
                    frames += int(m[1])
                    rss.append((rounds, replay.name, save == carried, int(m[2])))
                    print(f"soak: {replay.name} {'carried' if save == carried else 'fresh'}: "
                          f"{m[1]} frames, {m[2]} MB, {took:.1f} s", flush=True)
                reports = [line for line in err.splitlines() if REPORT.search(line)]
                if code != 0 or reports or not m:
                    what = f"{replay.name} on {'the carried' if save == carried else 'a fresh'} " \
                           f"save, round {rounds}: exit {code}"
                    problems.append((what, reports, err))
                    print(f"soak: PROBLEM {what}", flush=True)
                if save != carried:
                    shutil.rmtree(save, ignore_errors=True)
        print(f"soak: round {rounds} done, {runs} runs, {len(problems)} problems", flush=True)

    first = {(name, c): mb for r, name, c, mb in rss if r == 1}
    last = {(name, c): mb for r, name, c, mb in rss}  # each run's latest
    print(f"soak: {runs} runs in {rounds} rounds, {frames} frames")
    if rss:
        print(f"soak: peak resident memory of a run: first round {min(first.values())}.."
              f"{max(first.values())} MB, latest of each {min(last.values())}.."
              f"{max(last.values())} MB, highest {max(mb for *_, mb in rss)} MB")
        growth = [(last[k] - first[k], k) for k in first if k in last]
        if growth and rounds > 1:
            worst, (name, c) = max(growth)
            print(f"soak: the same run, first round to its latest: at most {worst:+d} MB "
                  f"({name}, {'carried' if c else 'fresh'} save)")
        carried_rss = [mb for _, _, c, mb in rss if c]
        if carried_rss:
            print(f"soak: on the carried-over save: first run {carried_rss[0]} MB, "
                  f"last run {carried_rss[-1]} MB")
    leaks = sum(1 for _, reports, _ in problems
                if any("LeakSanitizer" in line for line in reports))
    sanitizer = sum(1 for _, reports, _ in problems if reports)
    print(f"soak: {leaks} runs with leaks, {sanitizer} runs with sanitizer reports, "
          f"{len(problems)} failed runs")
    for what, reports, err in problems:
        print(f"--- {what}")
        for line in (reports or err.splitlines()[-20:]):
            print(f"    {line}")
    shutil.rmtree(work, ignore_errors=True)
    return 1 if problems or runs == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
