#!/usr/bin/python3
"""Plots the boards of the small-board benchmark and times KiCad's DRC on them.

Run with Debian's Python, which holds KiCad 6's pcbnew module (packages
kicad and kicad-demos):

    /usr/bin/python3 scripts/kicad_boards/bench_boards.py plot OUT
    /usr/bin/python3 scripts/kicad_boards/bench_boards.py drc BOARD.kicad_pcb

`plot` writes OUT/<board>/ for every bench board: the clean fabrication set
of make_kicad_boards.py (Gerber X2 with net attributes, Excellon, KiCad's
IPC-D-356 netlist <board>.d356) and the board itself as board.kicad_pcb, so
that KiCad's DRC runs on exactly the board that was plotted. The boards are
the demo boards of kicad-demos with at least ten nets (2 and 4 copper
layers) and video6, a six-layer board made from the four-layer video demo:
it gets two more inner signal layers, and every bottom track chain that runs
from through holes or vias to through holes or vias only (no surface pad, no
other track ending on it) moves to one of them, alternating. KiCad's
ratsnest counts the same unconnected pairs before and after, so the board is
connected as the demo is. One board per process (pcbnew keeps one project
loaded).

`drc` loads the board, runs pcbnew's DRC (WriteDRCReport, every track error)
and prints one line: "drc CPU WALL LOAD" in seconds, the DRC call's process
CPU and wall time and the load of the board before it.
"""

import os
import subprocess
import sys
import tempfile
import time

import pcbnew

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_kicad_boards as kb  # noqa: E402

BENCH_BOARDS = [
    ("ecc83-pp", "ecc83/ecc83-pp.kicad_pcb"),
    ("ecc83-pp_v2", "ecc83/ecc83-pp_v2.kicad_pcb"),
    ("sonde_xilinx", "sonde xilinx/sonde xilinx.kicad_pcb"),
    ("stickhub", "stickhub/StickHub.kicad_pcb"),
    ("complex_hierarchy", "complex_hierarchy/complex_hierarchy.kicad_pcb"),
    ("carte_test", "test_xil_95108/carte_test.kicad_pcb"),
    ("flat_hierarchy", "flat_hierarchy/flat_hierarchy.kicad_pcb"),
    ("pic_programmer", "pic_programmer/pic_programmer.kicad_pcb"),
    ("interf_u", "interf_u/interf_u.kicad_pcb"),
    ("kit-dev-coldfire", "kit-dev-coldfire-xilinx_5213/kit-dev-coldfire-xilinx_5213.kicad_pcb"),
    ("video", "video/video.kicad_pcb"),
    ("video6", "video/video.kicad_pcb"),
]
CELL = 1000000  # 1 mm buckets for the touch search


def through_points(board):
    points = set()
    for t in board.GetTracks():
        if t.GetClass() == "PCB_VIA" and t.GetViaType() == pcbnew.VIATYPE_THROUGH:
            points.add((t.GetPosition().x, t.GetPosition().y))
    for f in board.GetFootprints():
        for p in f.Pads():
            if p.GetAttribute() == pcbnew.PAD_ATTRIB_PTH:
                points.add((p.GetPosition().x, p.GetPosition().y))
    return points


def cells(box):
    for x in range(box.GetLeft() // CELL, box.GetRight() // CELL + 1):
        for y in range(box.GetTop() // CELL, box.GetBottom() // CELL + 1):
            yield (x, y)


def bottom_chains(board, through):
    """The bottom track segments and their chains: segments joined at points
    that are no through hole or via."""
    segs = [t for t in board.GetTracks() if t.GetClass() == "PCB_TRACK" and t.GetLayer() == pcbnew.B_Cu]
    parent = list(range(len(segs)))

    def find(i):
        while parent[i] != i:
            parent[i] = parent[parent[i]]
            i = parent[i]
        return i

    ends = {}
    for i, s in enumerate(segs):
        for p in (s.GetStart(), s.GetEnd()):
            ends.setdefault((p.x, p.y), []).append(i)
    for pt, ids in ends.items():
        if pt not in through:
            for j in ids[1:]:
                parent[find(j)] = find(ids[0])
    return segs, find


def touched_chains(board, segs, find):
    """Chains that other copper meets elsewhere than at a chain point: a
    track ending on the middle of a segment, or a bottom surface pad."""
    grid = {}
    for i, s in enumerate(segs):
        for c in cells(s.GetBoundingBox()):
            grid.setdefault(c, []).append(i)
    fixed = set()
    for j, s in enumerate(segs):
        for p in (s.GetStart(), s.GetEnd()):
            for i in grid.get((p.x // CELL, p.y // CELL), []):
                t = segs[i]
                if find(i) == find(j):
                    continue
                if (p.x, p.y) in ((t.GetStart().x, t.GetStart().y), (t.GetEnd().x, t.GetEnd().y)):
                    continue
                if t.HitTest(p, 0):
                    fixed.update((find(i), find(j)))
    for f in board.GetFootprints():
        for p in f.Pads():
            if p.GetAttribute() == pcbnew.PAD_ATTRIB_PTH or not p.IsOnLayer(pcbnew.B_Cu):
                continue
            for c in cells(p.GetBoundingBox()):
                fixed.update(find(i) for i in grid.get(c, []))
    return fixed


def make_six_layers(board):
    """Two more inner signal layers, with the bottom chains between through
    holes moved onto them; fails when the move changes the ratsnest."""
    before = kb.unconnected(board)
    board.SetCopperLayerCount(6)
    layers = board.GetEnabledLayers()
    layers.AddLayer(pcbnew.In3_Cu)
    layers.AddLayer(pcbnew.In4_Cu)
    board.SetEnabledLayers(layers)
    through = through_points(board)
    segs, find = bottom_chains(board, through)
    fixed = touched_chains(board, segs, find)
    chains = {}
    for i in range(len(segs)):
        chains.setdefault(find(i), []).append(i)
    moved = 0
    for root in sorted(chains, key=lambda r: min(chains[r])):
        ids = chains[root]
        points = {}
        for i in ids:
            for p in (segs[i].GetStart(), segs[i].GetEnd()):
                points[(p.x, p.y)] = points.get((p.x, p.y), 0) + 1
        if root in fixed or not all(pt in through for pt, n in points.items() if n == 1):
            continue
        layer = pcbnew.In3_Cu if moved % 2 == 0 else pcbnew.In4_Cu
        moved += 1
        for i in ids:
            segs[i].SetLayer(layer)
    after = kb.unconnected(board)
    if after != before:
        raise RuntimeError("moving the chains changed the ratsnest: %d -> %d" % (before, after))


def plot_board(name, out_root):
    source = os.path.join(kb.DEMOS, dict(BENCH_BOARDS)[name])
    out = os.path.join(out_root, name)
    os.makedirs(out, exist_ok=True)
    board = pcbnew.LoadBoard(source)
    if name == "video6":
        make_six_layers(board)
    kb.plot_set(board, out, name)
    kb.write_netlist(board, os.path.join(out, name + ".d356"))
    board.Save(os.path.join(out, "board.kicad_pcb"))


def drc(path):
    start = time.process_time()
    board = pcbnew.LoadBoard(path)
    load = time.process_time() - start
    report = tempfile.NamedTemporaryFile(suffix=".rpt", delete=False)
    report.close()
    cpu, wall = time.process_time(), time.time()
    ok = pcbnew.WriteDRCReport(board, report.name, pcbnew.EDA_UNITS_MILLIMETRES, True)
    cpu, wall = time.process_time() - cpu, time.time() - wall
    os.unlink(report.name)
    if not ok:
        raise RuntimeError("KiCad's DRC failed on " + path)
    print("drc %.4f %.4f %.4f" % (cpu, wall, load))


def main():
    args = sys.argv[1:]
    if len(args) == 3 and args[0] == "--board":
        plot_board(args[1], args[2])
    elif len(args) == 2 and args[0] == "plot":
        out_root = os.path.abspath(args[1])
        for name, _ in BENCH_BOARDS:
            subprocess.run([sys.executable, os.path.abspath(__file__), "--board", name, out_root], check=True)
        kb.fix_stamps(out_root)
    elif len(args) == 2 and args[0] == "drc":
        drc(args[1])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
