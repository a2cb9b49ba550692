#!/usr/bin/env python3
"""build_times.py <build folder> [COUNT] [--since BYTES] [--cpu SECONDS]: where
the builds of a tree spent their time, from ninja's log: the seconds of the
build steps by kind (library and test compiles, moc, precompiled headers,
links) and the COUNT (10) targets whose steps took longest. The seconds are
those of each step from start to end, so on a loaded machine they grow with
the load; their shares hold. --since counts only the steps that ninja logged
after the log's first BYTES (the log's size before a build: that build's
steps); --cpu gives the CPU seconds that build took, which are then shared
out by the steps' seconds."""
import argparse
import collections
import os
import re
import sys


def steps(build, since=0):
    """One entry per step: (start ms, end ms) -> outputs (the latest record of
    each output)."""
    latest = {}
    with open(os.path.join(build, ".ninja_log")) as f:
        f.seek(since if since <= os.path.getsize(f.name) else 0)
        if since:
            f.readline()  # a line cut by the seek, or the one it ends
        for line in f:
            if line.startswith("#"):
                continue
            part = line.rstrip("\n").split("\t")
            if len(part) >= 4:
                latest[part[3]] = (int(part[0]), int(part[1]))
    by_step = collections.defaultdict(list)
    for out, span in latest.items():
        by_step[span].append(out)
    return by_step


def target_of(out):
    for pattern in (r"CMakeFiles/([^/]+)\.dir/", r"([^/]+)_autogen"):
        m = re.search(pattern, out)
        if m:
            return m.group(1)
    return re.sub(r"\.(so|a)(\..*)?$", "", re.sub(r"^lib", "", os.path.basename(out)))


def kind_of(out, tests):
    name = target_of(out)
    side = "test" if name in tests else "library"
    if "cmake_pch" in out:
        return "precompiled headers", name
    if "_autogen" in out:
        return "moc", name
    if out.endswith(".o"):
        return side + " compile", name
    if out.startswith(("tests/", "bin/", "lib/")) or ".so" in out:
        return side + " link", name
    return "other", name


def test_targets(build):
    """Test programs and the libraries only tests use (named by the test
    folder they are built in)."""
    names = set()
    folder = os.path.join(build, "tests")
    if os.path.isdir(folder):
        names.update(f for f in os.listdir(folder) if os.path.isfile(os.path.join(folder, f)))
    with open(os.path.join(build, "build.ninja")) as f:
        for line in f:
            m = re.match(r"build \S*(?:/tests?/|testsupport/)\S*CMakeFiles/([^/]+)\.dir/", line)
            if m:
                names.add(m.group(1))
    return names


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("count", nargs="?", type=int, default=10)
    ap.add_argument("--since", type=int, default=0, help="the log's size in bytes before the build")
    ap.add_argument("--cpu", type=float, default=0, help="CPU seconds of the build")
    args = ap.parse_args()
    build = args.build
    if not os.path.exists(os.path.join(build, ".ninja_log")):
        return 0
    tests = test_targets(build)
    kinds, per_kind, per_target = collections.Counter(), collections.Counter(), collections.Counter()
    for (start, end), outs in steps(build, args.since).items():
        kind, name = kind_of(sorted(outs)[0], tests)
        kinds[kind] += (end - start) / 1000
        per_kind[kind] += 1
        per_target[name] += (end - start) / 1000
    total = sum(kinds.values()) or 1
    # CPU seconds of a kind or target: its share of the steps' seconds.
    share = (lambda s: "  %6.0f s CPU" % (args.cpu * s / total)) if args.cpu else (lambda s: "")
    what = "this build's steps" if args.since else "all steps run so far"
    print("== build steps by kind (seconds of %s in %s):" % (what, build))
    for kind, seconds in kinds.most_common():
        print("   %-20s %7.0f s in %4d steps%s" % (kind, seconds, per_kind[kind], share(seconds)))
    print("== slowest targets:")
    for name, seconds in per_target.most_common(args.count):
        print("   %7.0f s%s  %s" % (seconds, share(seconds), name))
    return 0


if __name__ == "__main__":
    sys.exit(main())
