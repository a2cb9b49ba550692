#!/usr/bin/env python3
"""Runs the test suite of a build tree: every GoogleTest program once with all
of its registered cases and the other CTest tests side by side.

CTest lists every case of the test programs as a test of its own (`ctest -N`,
`ctest -R <case>`), and running them that way starts a process per case. A
DeskShell test program spends more time starting (libraries, application
object, platform plugin) than most of its cases take, so the test command
runs each program once with a filter of exactly its registered cases, in the
program's working folder, with its environment and its time limit (the sum of
its cases' limits, up to half an hour). The CTest tests that are not cases
of a program (runs under xvfb-run or another locale) run in the same pool
when they need nothing of CTest but their command, folder, environment and
time limit; the others run through ctest at the end. A program whose cases
are marked RUN_SERIAL runs alone, after the others. The cases that failed are
named with the ctest command that runs one alone.

Each run's CPU seconds (user + system, with the processes it waited for) are
measured by the runner; the last lines give the phase's total and the
slowest runs, so that the figures hold on a loaded machine too.

With --programs NAME..., it runs those programs of the tree's tests/ folder
whole instead (as the sanitized passes do), each with all of its cases, in the
same pool and order, and passes when every one exits with 0. NAME=FILTER runs
only the cases of the GoogleTest filter FILTER.

usage: run_tests.py <build folder> [-j JOBS] [--timeout SECONDS] [--programs NAME[=FILTER]...]
"""
import argparse
import json
import os
import re
import signal
import subprocess
import sys
import tempfile
import threading
import time

CASE_LABEL = "pellora_case"
FILTER = "--gtest_filter="
MAX_FILTER = 60000  # characters of one filter argument
TIMES_FILE = "program-times.json"
SHIPPED_TIMES = "test-times.json"  # beside this script: the times of a recent run
SUM_LIMIT = 1800  # seconds: the most a program's run may take unless one case may take longer
# Properties of a test that is not a case that the runner itself honours;
# a test with any other property runs through ctest.
PLAIN_PROPERTIES = {"WORKING_DIRECTORY", "TIMEOUT", "ENVIRONMENT", "LABELS"}
SLOWEST = 10
# A run whose last CPU seconds were under this share of its wall seconds
# mostly waits (servers, windows, time-outs): it takes that share of a job
# slot (at least LIGHTEST), so that the cores it leaves idle run other
# tests. A run above it takes a whole slot, so that runs slowed by a busy
# machine are not taken for waiting ones.
WAITING = 0.5
LIGHTEST = 0.15


def props(test):
    return {p["name"]: p["value"] for p in test.get("properties", [])}


def load_tests(build):
    listed = subprocess.run(["ctest", "--show-only=json-v1"], cwd=build, capture_output=True, text=True)
    if listed.returncode != 0:
        # The cases are listed by running each program (PRE_TEST discovery).
        sys.stderr.write(listed.stderr)
        sys.exit("run_tests: ctest could not list the tests (exit status %d)" % listed.returncode)
    return json.loads(listed.stdout)["tests"]


def plain_test(test):
    """Whether the runner can run a test that is not a case itself: it has a
    command and no property but folder, environment, time limit and labels."""
    p = props(test)
    return bool(test.get("command")) and not test["name"].endswith("_NOT_BUILT") and set(p) <= PLAIN_PROPERTIES


def group_cases(tests):
    """The registered cases grouped by program run (program, folder,
    environment, serial); returns the groups, the plain tests that are not
    cases (see plain_test) and whether any other test is not a case."""
    groups = {}
    plain = []
    others = False
    for test in tests:
        p = props(test)
        cmd = test.get("command") or []
        labels = p.get("LABELS", [])
        if CASE_LABEL not in labels and plain_test(test):
            plain.append(test)
            continue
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
    return groups, plain, others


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


def run_process(cmd, folder, environ, log, timeout):
    """Runs cmd into log; returns its exit code (-1 when stopped at the time
    limit) and the CPU seconds it and the processes it waited for used."""
    proc = subprocess.Popen(cmd, cwd=folder or None, env=environ, stdout=log, stderr=subprocess.STDOUT,
                            start_new_session=True)
    stopped = threading.Event()

    def stop():
        stopped.set()
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except OSError:
            pass

    timer = threading.Timer(max(timeout, 1), stop)
    timer.start()
    try:
        _pid, status, usage = os.wait4(proc.pid, 0)
    finally:
        timer.cancel()
    proc.returncode = os.waitstatus_to_exitcode(status)
    cpu = usage.ru_utime + usage.ru_stime
    return (-1 if stopped.is_set() else proc.returncode), cpu


def record(lock, results, name, ok, ran, skipped, failed, seconds, cpu, log_path):
    with lock:
        results.append((name, ok, ran, skipped, failed, seconds, log_path, cpu))
        state = "passed" if ok else "FAILED"
        print("== %s: %s, %d cases, %d skipped, %.0f s, %.1f s CPU" % (name, state, ran + skipped, skipped, seconds,
                                                                       cpu), flush=True)


def run_plain(test, default_timeout, logs, lock, results):
    """A CTest test that is not a case, run as ctest would: passed when its
    command exits with 0 within its time limit."""
    p = props(test)
    environ = dict(os.environ)
    for item in p.get("ENVIRONMENT", []):
        k, _, v = item.partition("=")
        environ[k] = v
    name = test["name"]
    limit = float(p.get("TIMEOUT", 0) or 0) or default_timeout
    log_path = os.path.join(logs, name + ".log")
    start = time.monotonic()
    with open(log_path, "w") as log:
        code, cpu = run_process(test["command"], p.get("WORKING_DIRECTORY", ""), environ, log, limit)
        if code == -1:
            log.write("\n== %s: stopped after %.0f s\n" % (name, limit))
    ok = code == 0
    record(lock, results, name, ok, 1, 0, [] if ok else [name], time.monotonic() - start, cpu, log_path)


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
    failed, ran, skipped, ok, cpu = [], 0, 0, True, 0.0
    log_path = os.path.join(logs, name + ".log")
    with open(log_path, "w") as log:
        for n, part in enumerate(chunks(group["cases"])):
            report = os.path.join(logs, "%s.%d.json" % (name, n))
            cmd = [program, FILTER + ":".join(part), "--gtest_also_run_disabled_tests",
                   "--gtest_output=json:" + report] + list(extra)
            code, used = run_process(cmd, folder, environ, log, limit - (time.monotonic() - start))
            cpu += used
            if code == -1:
                log.write("\n== %s: stopped after %.0f s\n" % (name, limit))
            r_ran, r_skipped, r_failed = read_report(report, part)
            ran += r_ran
            skipped += r_skipped
            failed += r_failed
            if code != 0 or r_ran + r_skipped < len(part):
                ok = False
    record(lock, results, name, ok, ran, skipped, failed, time.monotonic() - start, cpu, log_path)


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


def read_times(path):
    """The wall and CPU seconds of each run of an earlier test run, by name
    ({"wall": s, "cpu": s}; a file of an older runner holds wall seconds)."""
    try:
        with open(path) as f:
            data = json.load(f)
    except (OSError, ValueError):
        return {}
    return {k: v if isinstance(v, dict) else {"wall": v} for k, v in data.items()}


def wall_of(last, name, default=0):
    return last.get(name, {}).get("wall", default)


def share_of(last, name):
    """The part of a job slot a run takes, by its last run (see WAITING)."""
    t = last.get(name, {})
    wall, cpu = t.get("wall", 0), t.get("cpu")
    if cpu is None or wall < 1:
        return 1.0
    ratio = cpu / wall
    return 1.0 if ratio >= WAITING else max(ratio, LIGHTEST)


def run_shared(capacity, calls):
    """Runs calls, a list of (share, function, args) in order of priority,
    each on a thread of its own, while the shares of those running fit in
    capacity (one at least always runs); the first waiting call that fits
    starts next. Returns when every call returned; raises what one raised."""
    cond = threading.Condition()
    pending = list(calls)
    running = [0.0, 0]  # shares, count
    errors = []
    limit = max(1, 4 * capacity)  # processes at once, whatever their shares

    def finished(share, fn, args):
        try:
            fn(*args)
        except BaseException as e:  # noqa: B902 - reported by the caller
            errors.append(e)
        finally:
            with cond:
                running[0] -= share
                running[1] -= 1
                cond.notify_all()

    threads = []
    with cond:
        while pending:
            pick = None
            if running[1] < limit:
                for i, (share, _fn, _args) in enumerate(pending):
                    if running[1] == 0 or running[0] + share <= capacity + 1e-9:
                        pick = i
                        break
            if pick is None:
                cond.wait()
                continue
            share, fn, args = pending.pop(pick)
            running[0] += share
            running[1] += 1
            t = threading.Thread(target=finished, args=(share, fn, args))
            t.start()
            threads.append(t)
    for t in threads:
        t.join()
    if errors:
        raise errors[0]


def split_entry(entry):
    """A --programs entry: a program's name, or its name and a GoogleTest
    filter of the cases to run (\"name=Suite.*\")."""
    name, _, cases = entry.partition("=")
    return name, cases


def run_program(entry, folder, limit, logs, lock, results):
    """A test program run whole, or the cases its entry names; passed when it
    exits with 0 in time."""
    name, cases = split_entry(entry)
    log_path = os.path.join(logs, name + ".log")
    report = os.path.join(logs, name + ".json")
    start = time.monotonic()
    extra = ["--gtest_filter=" + cases] if cases else []
    with open(log_path, "w") as log:
        code, cpu = run_process([os.path.join(folder, name), "--gtest_brief=1", "--gtest_output=json:" + report] + extra,
                                folder, dict(os.environ), log, limit)
        if code == -1:
            log.write("\n== %s: stopped after %.0f s\n" % (name, limit))
    ran, skipped, failed = read_report(report, [])
    ok = code == 0
    record(lock, results, name, ok, ran, skipped, failed or ([] if ok else [name]), time.monotonic() - start, cpu,
           log_path)


def print_slowest(results):
    print("== slowest runs (CPU seconds, wall seconds):")
    for r in sorted(results, key=lambda r: r[7], reverse=True)[:SLOWEST]:
        print("   %6.0f s CPU %6.0f s  %s" % (r[7], r[5], r[0]))


def save_times(times_path, last, results):
    os.makedirs(os.path.dirname(times_path), exist_ok=True)
    with open(times_path, "w") as f:
        runs = {r[0]: {"wall": round(r[5], 1), "cpu": round(r[7], 1)} for r in results}
        json.dump({**last, **runs}, f, indent=0, sort_keys=True)


def run_programs(build, names, jobs, logs, times_path, last):
    """The --programs mode: each named program whole, the longest first."""
    folder = os.path.join(build, "tests")
    lock = threading.Lock()
    results = []
    order = sorted(names, key=lambda n: wall_of(last, split_entry(n)[0]), reverse=True)
    run_shared(max(jobs, 1), [(share_of(last, split_entry(n)[0]), run_program, (n, folder, SUM_LIMIT, logs, lock, results))
                              for n in order])
    save_times(times_path, last, results)
    bad = [r for r in results if not r[1]]
    for r in bad:
        print("== %s output:" % r[0])
        with open(r[6], errors="replace") as f:
            sys.stdout.write(f.read())
    print_slowest(results)
    print("== %d programs passed, %d failed, %.0f s CPU" % (len(results) - len(bad), len(bad),
                                                           sum(r[7] for r in results)))
    return 1 if bad else 0


def last_times(times_path, tree=None):
    """The times of the tree's last run; a fresh tree orders its runs by the
    times kept beside this script (a recent run's: those of a tree of the
    same folder name, as the sanitized ones, else the release tree's), else
    the longest runs, which have few cases, start last and the phase ends
    with one of them running alone."""
    here = os.path.dirname(os.path.abspath(__file__))
    shipped = [os.path.join(here, "test-times-%s.json" % os.path.basename(tree))] if tree else []
    for path in [times_path] + shipped + [os.path.join(here, SHIPPED_TIMES)]:
        times = read_times(path)
        if times:
            return times
    return {}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("-j", "--jobs", type=int, default=os.cpu_count() or 1)
    ap.add_argument("--timeout", type=float, default=600, help="seconds of a case without a limit of its own")
    ap.add_argument("--programs", nargs="+",
                    help="run these test programs whole instead (NAME=FILTER: only the cases of a GoogleTest filter)")
    args = ap.parse_args()
    build = os.path.abspath(args.build)
    if args.programs:
        times_path = os.path.join(build, "Testing", TIMES_FILE)
        last = last_times(times_path, build)
        logs = tempfile.mkdtemp(prefix="test-logs-", dir=build)
        return run_programs(build, args.programs, args.jobs, logs, times_path, last)
    tests = load_tests(build)
    missing = [t["name"] for t in tests if t["name"].endswith("_NOT_BUILT")]
    groups, plain, others = group_cases(tests)
    logs = tempfile.mkdtemp(prefix="test-logs-", dir=build)
    times_path = os.path.join(build, "Testing", TIMES_FILE)
    last = last_times(times_path)

    # The longest runs first (by their last run, else their case count), so
    # that no long one starts last.
    def weight(key):
        return wall_of(last, os.path.basename(key[0]), len(groups[key]["cases"]))

    # A program registered with two environments runs twice, logged apart.
    seen = {}
    for key in groups:
        base = os.path.basename(key[0])
        groups[key]["run"] = seen.get(base, 0)
        seen[base] = groups[key]["run"] + 1
    # A test that is not a case weighs as the program it runs again.
    program_weight = {os.path.basename(k[0]): weight(k) for k in groups}

    def plain_weight(test):
        named = [program_weight[os.path.basename(a)] for a in test["command"] if os.path.basename(a) in program_weight]
        return wall_of(last, test["name"], max(named, default=1))

    def group_name(key):
        base = os.path.basename(key[0])
        return base + (".%d" % groups[key]["run"] if groups[key].get("run") else "")

    calls = [(weight(k), share_of(last, group_name(k)), run_group, (k, groups[k])) for k in groups if not k[4]]
    calls += [(plain_weight(t), share_of(last, t["name"]), run_plain, (t,)) for t in plain]
    calls.sort(key=lambda c: c[0], reverse=True)
    serial = [k for k in groups if k[4]]
    lock = threading.Lock()
    results = []
    run_shared(max(args.jobs, 1),
               [(share, fn, args_ + (args.timeout, logs, lock, results)) for _w, share, fn, args_ in calls])
    for key in serial:
        run_group(key, groups[key], args.timeout, logs, lock, results)

    status = 0
    if others:
        # The tests that are not cases of a program and need more of CTest
        # than their command (fixtures, expected output and the like).
        command = ["ctest", "--output-on-failure", "-j", str(args.jobs), "--timeout", str(int(args.timeout)),
                   "-LE", CASE_LABEL]
        if plain:
            command += ["-E", "^(%s)$" % "|".join(re.escape(t["name"]) for t in plain)]
        code = subprocess.run(command, cwd=build).returncode
        status = status or code
    save_times(times_path, last, results)

    cases = sum(r[2] + r[3] for r in results)
    bad = [r for r in results if not r[1]]
    for name, _ok, _ran, _skipped, failed, _s, log_path, _cpu in bad:
        print("== %s output:" % name)
        with open(log_path, errors="replace") as f:
            lines = f.readlines()
        sys.stdout.write("".join(lines[-400:]))
        for case in failed:
            print("== failed: %s (alone: ctest -R '^%s$')" % (case, case.replace(".", "\\.")))
    for name in missing:
        print("== not built: %s" % name)
    print_slowest(results)
    print("== %d runs, %d cases (%d skipped), %d runs failed, %.0f s CPU" % (
        len(results), cases, sum(r[3] for r in results), len(bad), sum(r[7] for r in results)))
    skipped = sum(r[3] for r in results)
    failed_cases = sum(max(len(r[4]), 0 if r[1] else 1) for r in results)
    print("tests: %d passed, %d failed, %d skipped" % (cases - skipped - failed_cases, failed_cases, skipped))
    if bad or missing:
        status = 1
    return status


if __name__ == "__main__":
    sys.exit(main())
