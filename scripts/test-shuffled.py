#!/usr/bin/env python3
"""Runs every GoogleTest program of a built preset once as a whole, its tests in shuffled
order: scripts/test-shuffled.py [default|asan].

ctest runs each test in a process of its own, so a test that passes only after another
one (or fails only after it) goes unseen there; here such a test fails. The seed is
printed; QVN_SHUFFLE_SEED=N repeats an order (1 to 99999). Exits 1 if a program fails.
"""
import concurrent.futures
import json
import os
import random
import subprocess
import sys

# A program that takes longer than this as a whole is stopped and counted as failed.
PROGRAM_TIMEOUT_SECONDS = 900


def programs(preset):
    """The GoogleTest programs ctest knows, each with the directory and environment its
    tests run in, in ctest's order."""
    listing = subprocess.run(
        ["ctest", "--preset", preset, "--show-only=json-v1"],
        check=True, capture_output=True, text=True).stdout
    found = {}
    for test in json.loads(listing).get("tests", []):
        command = test.get("command") or []
        if not any(arg.startswith("--gtest_filter=") for arg in command[1:]):
            continue
        properties = {p["name"]: p["value"] for p in test.get("properties", [])}
        found.setdefault(command[0], (properties.get("WORKING_DIRECTORY"),
                                      properties.get("ENVIRONMENT", [])))
    return found


def run(program, directory, environment, seed):
    env = dict(os.environ)
    for setting in environment:
        name, _, value = setting.partition("=")
        env[name] = value
    command = [program, "--gtest_shuffle", f"--gtest_random_seed={seed}", "--gtest_brief=1"]
    try:
        done = subprocess.run(command, cwd=directory, env=env, capture_output=True, text=True,
                              errors="replace", timeout=PROGRAM_TIMEOUT_SECONDS)
        return command, done.returncode, done.stdout + done.stderr
    except subprocess.TimeoutExpired as expired:
        output = expired.stdout or ""
        if isinstance(output, bytes):
            output = output.decode(errors="replace")
        return command, None, output + f"\nstopped after {PROGRAM_TIMEOUT_SECONDS} s\n"


def main():
    preset = sys.argv[1] if len(sys.argv) > 1 else "default"
    seed = int(os.environ.get("QVN_SHUFFLE_SEED") or random.randint(1, 99999))
    found = programs(preset)
    print(f"== {preset}: {len(found)} test programs, each whole, shuffled with seed {seed}"
          f" (QVN_SHUFFLE_SEED={seed} repeats it)", file=sys.stderr)
    failed = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 1) as pool:
        jobs = [pool.submit(run, program, directory, environment, seed)
                for program, (directory, environment) in found.items()]
        for job in jobs:
            command, status, output = job.result()
            if status != 0:
                failed.append(command)
                print(output, file=sys.stderr)
                print(f"FAILED ({'timeout' if status is None else status}): {' '.join(command)}",
                      file=sys.stderr)
    if failed:
        print(f"{len(failed)} of {len(found)} test programs failed in shuffled order",
              file=sys.stderr)
        return 1
    print(f"{len(found)} test programs passed in shuffled order", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
