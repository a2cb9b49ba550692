#!/usr/bin/env python3
"""Runs the test suite of a build tree: every GoogleTest program once with all
of its registered cases, side by side, then the other CTest tests through
ctest.

CTest lists every case of the test programs as a test of its own (`ctest -N`,
`ctest -R <case>`), and running them that way starts a process per case. A
DeskShell test program spends more time starting (libraries, application
object, platform plugin) than most of its cases take, so the test command
runs each program once with a filter of exactly its registered cases, in the
program's working folder, with its environment and its time limit (the sum of
its cases' limits, up to half an hour). A program whose cases are marked RUN_SERIAL runs alone,
after the others. The cases that failed are named with the ctest command
that runs one alone.

usage: run_tests.py <build folder> [-j JOBS] [--timeout SECONDS]
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile
import threading
import time
from concurrent.futures import ThreadPoolExecutor

CASE_LABEL = "pellora_case"
FILTER = "--gtest_filter="
MAX_FILTER = 60000  # characters of one filter argument
TIMES_FILE = "program-times.json"
SUM_LIMIT = 1800  # seconds: the most a program's run may take unless one case may take longer


def props(test):
    return {p["name"]: p["value"] for p in test.get("properties", [])}


def load_tests(build):
    out = subprocess.run(["ctest", "--show-only=json-v1"], cwd=build, check=True,
                         capture_output=True, text=True).stdout
    return json.loads(out)["tests"]


def group_cases(tests):
    """The registered cases grouped by program run (program, folder,
    environment, serial); returns the groups and whether any test is not a
    case."""
    groups = {}
    others = False
    for test in tests:
        p = props(test)
        cmd = test.get("command") or []
        labels = p.get("LABELS", [])
        if CASE_LABEL not in labels or p.get("DISABLED") or len(cmd) < 2 or not cmd[1].startswith(FILTER):
            others = others or CASE_LABEL not in labels
            continue
        env = tuple(p.get("ENVIRONMENT", []))
        key = (cmd[0], tuple(cmd[2:]), p.get("WORKING_DIRECTORY", ""), env, bool(p.get("RUN_SERIAL")))
        group = groups.setdefault(key, {"cases": [], "timeout": 0.0, "longest": 0.0})
        group["cases"].append(cmd[1][len(FILTER):])
        limit = float(p.get("TIMEOUT", 0) or 0)
        group["timeout"] += limit
        group["longest"] = max(group["longest"], limit)
    return groups, others


def chunks(cases):
    part, size = [], 0
    for case in cases:
        if part and size + len(case) + 1 > MAX_FILTER:
            yield part
            part, size = [], 0
        part.append(case)
        size += len(case) + 1
    if part:
        yield part


def run_group(key, group, default_timeout, logs, lock, results):
    program, extra, folder, env, _serial = key
    name = os.path.basename(program)
    if group.get("run"):
        name += ".%d" % group["run"]
    environ = dict(os.environ)
    for item in env:
        k, _, v = item.partition("=")
        environ[k] = v
    # The sum of the cases' limits, but a program that hangs is stopped
    # within half an hour (or its longest case's limit).
    limit = min(group["timeout"] or default_timeout * len(group["cases"]), max(SUM_LIMIT, group["longest"]))
    start = time.monotonic()
    failed, ran, skipped, ok = [], 0, 0, True
    log_path = os.path.join(logs, name + ".log")
    with open(log_path, "w") as log:
        for n, part in enumerate(chunks(group["cases"])):
            report = os.path.join(logs, "%s.%d.json" % (name, n))
            cmd = [program, FILTER + ":".join(part), "--gtest_also_run_disabled_tests",
                   "--gtest_output=json:" + report] + list(extra)
            try:
                code = subprocess.run(cmd, cwd=folder or None, env=environ, stdout=log, stderr=subprocess.STDOUT,
                                      timeout=max(limit - (time.monotonic() - start), 1)).returncode
            except subprocess.TimeoutExpired:
                log.write("\n== %s: stopped after %.0f s\n" % (name, limit))
                code = -1
            r_ran, r_skipped, r_failed = read_report(report, part)
            ran += r_ran
            skipped += r_skipped
            failed += r_failed
            if code != 0 or r_ran + r_skipped < len(part):
                ok = False
    seconds = time.monotonic() - start
    with lock:
        results.append((name, ok, ran, skipped, failed, seconds, log_path))
        state = "passed" if ok else "FAILED"
        print("== %s: %s, %d cases, %d skipped, %.0f s" % (name, state, ran + skipped, skipped, seconds), flush=True)


def read_report(path, part):
    """Cases run, skipped and failed according to the program's JSON report."""
    try:
        with open(path) as f:
            data = json.load(f)
    except (OSError, ValueError):
        return 0, 0, []
    ran = skipped = 0
    failed = []
    for suite in data.get("testsuites", []):
        for case in suite.get("testsuite", []):
            full = "%s.%s" % (suite["name"], case["name"])
            if case.get("result") == "SKIPPED" or case.get("status") == "NOTRUN":
                skipped += 1
            else:
                ran += 1
            if case.get("failures"):
                failed.append(full)
    return ran, skipped, failed


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("-j", "--jobs", type=int, default=os.cpu_count() or 1)
    ap.add_argument("--timeout", type=float, default=600, help="seconds of a case without a limit of its own")
    args = ap.parse_args()
    build = os.path.abspath(args.build)
    tests = load_tests(build)
    missing = [t["name"] for t in tests if t["name"].endswith("_NOT_BUILT")]
    groups, others = group_cases(tests)
    logs = tempfile.mkdtemp(prefix="test-logs-", dir=build)
    times_path = os.path.join(build, "Testing", TIMES_FILE)
    try:
        with open(times_path) as f:
            last = json.load(f)
    except (OSError, ValueError):
        last = {}

    # The longest programs first (by their last run, else their case count),
    # so that no long one starts last.
    def weight(key):
        return last.get(os.path.basename(key[0]), len(groups[key]["cases"]))

    # A program registered with two environments runs twice, logged apart.
    seen = {}
    for key in groups:
        base = os.path.basename(key[0])
        groups[key]["run"] = seen.get(base, 0)
        seen[base] = groups[key]["run"] + 1
    parallel = sorted((k for k in groups if not k[4]), key=weight, reverse=True)
    serial = [k for k in groups if k[4]]
    lock = threading.Lock()
    results = []
    with ThreadPoolExecutor(max_workers=max(args.jobs, 1)) as pool:
        runs = [pool.submit(run_group, key, groups[key], args.timeout, logs, lock, results) for key in parallel]
        for run in runs:
            run.result()
    for key in serial:
        run_group(key, groups[key], args.timeout, logs, lock, results)

    status = 0
    if others:
        # The tests that are not cases of a program (other commands, other
        # environments, programs under xvfb-run).
        code = subprocess.run(["ctest", "--output-on-failure", "-j", str(args.jobs), "--timeout",
                               str(int(args.timeout)), "-LE", CASE_LABEL], cwd=build).returncode
        status = status or code
    os.makedirs(os.path.dirname(times_path), exist_ok=True)
    with open(times_path, "w") as f:
        json.dump({**last, **{r[0]: round(r[5], 1) for r in results}}, f, indent=0, sort_keys=True)

    cases = sum(r[2] + r[3] for r in results)
    bad = [r for r in results if not r[1]]
    for name, _ok, _ran, _skipped, failed, _s, log_path in bad:
        print("== %s output:" % name)
        with open(log_path, errors="replace") as f:
            lines = f.readlines()
        sys.stdout.write("".join(lines[-400:]))
        for case in failed:
            print("== failed: %s (alone: ctest -R '^%s$')" % (case, case.replace(".", "\\.")))
    for name in missing:
        print("== not built: %s" % name)
    print("== %d programs, %d cases (%d skipped), %d programs failed" % (
        len(results), cases, sum(r[3] for r in results), len(bad)))
    skipped = sum(r[3] for r in results)
    failed_cases = sum(max(len(r[4]), 0 if r[1] else 1) for r in results)
    print("tests: %d passed, %d failed, %d skipped" % (cases - skipped - failed_cases, failed_cases, skipped))
    if bad or missing:
        status = 1
    return status


if __name__ == "__main__":
    sys.exit(main())
