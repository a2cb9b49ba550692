#!/usr/bin/python3
"""Plots KiCad demo boards into the fabrication sets the netlist tests read.

Run with Debian's Python, which holds KiCad 6's pcbnew module (packages
kicad and kicad-demos):

    /usr/bin/python3 scripts/kicad_boards/make_kicad_boards.py [OUT]

OUT defaults to testdata/kicad-boards of this repository. For every board
it writes OUT/<board>/clean/: a Gerber X2 file (with net attributes) of
every copper layer and of the mask, paste, silkscreen and Edge.Cuts layers,
the Excellon drill files (plated and non-plated apart) and KiCad's own
IPC-D-356 netlist <board>.d356 (pcbnew's IPC356D_WRITER). Two faults are
then seeded on a fresh copy of the board, each plotted alone, and only the
copper file they change is kept:

- OUT/<board>/cut/: one track segment removed whose removal splits its net
  (KiCad's own ratsnest then counts one more unconnected pair): one open.
- OUT/<board>/bridge/: one track added on the front copper between two pads
  of different nets that lie next to each other, touching no other copper:
  one short.

The boards of CLEAN_ONLY get the clean folder alone.

The netlist stays that of the clean board in both variants: it describes
what was designed, the copper what was made. A variant is the clean folder
with the variant's files laid over it. OUT/<board>/seeded.txt says what was
seeded where (millimetres, KiCad's coordinates: y downwards).
"""

import math
import os
import re
import shutil
import subprocess
import sys

import pcbnew

from kicad_plot import plot_layers, plot_set, write_netlist

DEMOS = "/usr/share/kicad/demos"
BOARDS = [
    ("ecc83-pp", "ecc83/ecc83-pp.kicad_pcb"),
    ("complex_hierarchy", "complex_hierarchy/complex_hierarchy.kicad_pcb"),
    ("pic_programmer", "pic_programmer/pic_programmer.kicad_pcb"),
    ("interf_u", "interf_u/interf_u.kicad_pcb"),
]
# Boards plotted clean only, with nothing seeded: the RF demo's netlist names
# no net (every record is N/C), so there is no net to cut or to bridge.
CLEAN_ONLY = [
    ("microwave", "microwave/microwave.kicad_pcb"),
]
NM_PER_MM = 1e6


def mm(value):
    return value / NM_PER_MM


def unconnected(board):
    board.BuildConnectivity()
    connectivity = board.GetConnectivity()
    connectivity.RecalculateRatsnest()
    return connectivity.GetUnconnectedCount()


def zone_nets(board):
    return {zone.GetNetCode() for zone in board.Zones()}


def find_cut(board):
    """A front or back copper track segment (not a via) of a net without a
    zone whose removal adds exactly one unconnected pair."""
    before = unconnected(board)
    poured = zone_nets(board)
    tracks = [t for t in board.GetTracks() if t.GetClass() == "PCB_TRACK" and t.GetNetCode() not in poured]
    tracks.sort(key=lambda t: (-t.GetLength(), t.GetStart().x, t.GetStart().y))
    for track in tracks:
        board.Remove(track)
        after = unconnected(board)
        if after == before + 1:
            return track
        board.Add(track)
    raise RuntimeError("no track whose removal splits its net")


def front_pads(board, any_net=False):
    return [
        p
        for f in board.GetFootprints()
        for p in f.Pads()
        if p.IsOnLayer(pcbnew.F_Cu) and (any_net or p.GetNetCode() > 0)
    ]


def pad_key(pad):
    return (pad.GetParent().GetReference(), pad.GetNumber(), pad.GetPosition().x, pad.GetPosition().y)


def bridge_hits(board, start, end, width, own):
    """Front copper items other than `own` that a track from start to end of
    the given width would touch or come within 0.1 mm of; the track is
    sampled every 0.05 mm, which is finer than any gap that matters."""
    reach = width // 2 + int(0.1 * NM_PER_MM)
    length = math.hypot(end.x - start.x, end.y - start.y)
    steps = max(1, int(length / (0.05 * NM_PER_MM)))
    points = [
        pcbnew.wxPoint(int(start.x + (end.x - start.x) * i / steps), int(start.y + (end.y - start.y) * i / steps))
        for i in range(steps + 1)
    ]
    items = [t for t in board.GetTracks() if t.IsOnLayer(pcbnew.F_Cu)] + front_pads(board, any_net=True)
    # SWIG gives a new wrapper on every call: pads are told apart by their
    # footprint and number.
    own_keys = {pad_key(pad) for pad in own}
    hits = [
        item
        for item in items
        if not (isinstance(item, pcbnew.PAD) and pad_key(item) in own_keys) and any(item.HitTest(p, reach) for p in points)
    ]
    for zone in board.Zones():
        if zone.IsOnLayer(pcbnew.F_Cu) and any(zone.HitTestFilledArea(pcbnew.F_Cu, p, reach) for p in points):
            hits.append(zone)
    return hits


def find_bridge(board):
    """Two front copper pads of different nets whose centres a straight
    0.25 mm track joins without meeting any other copper: the nearest such
    pair."""
    poured = zone_nets(board)
    pads = [p for p in front_pads(board) if p.GetNetCode() not in poured]
    pairs = []
    for i, a in enumerate(pads):
        for b in pads[i + 1 :]:
            if a.GetNetCode() == b.GetNetCode():
                continue
            d = math.hypot(a.GetPosition().x - b.GetPosition().x, a.GetPosition().y - b.GetPosition().y)
            if d < 6 * NM_PER_MM:
                pairs.append((d, a, b))
    pairs.sort(key=lambda e: (e[0], e[1].GetPosition().x, e[1].GetPosition().y))
    width = int(0.25 * NM_PER_MM)
    for _, a, b in pairs:
        if not bridge_hits(board, a.GetPosition(), b.GetPosition(), width, [a, b]):
            return a, b, width
    raise RuntimeError("no pair of pads to bridge")


def plot_copper_only(board, out_dir, name, layer):
    os.makedirs(out_dir, exist_ok=True)
    plot_layers(board, out_dir, name, [layer])


def describe_pad(pad):
    return "%s pad %s (%s)" % (pad.GetParent().GetReference(), pad.GetNumber(), pad.GetNetname())


def make_clean(name, source, out_root):
    out = os.path.join(out_root, name)
    shutil.rmtree(out, ignore_errors=True)
    clean = os.path.join(out, "clean")
    board = pcbnew.LoadBoard(source)
    plot_set(board, clean, name)
    write_netlist(board, os.path.join(clean, name + ".d356"))
    return out


def make_board(name, source, out_root):
    out = make_clean(name, source, out_root)
    notes = []

    track = find_cut(pcbnew.LoadBoard(source))
    cut_board = pcbnew.LoadBoard(source)
    for t in cut_board.GetTracks():
        if t.GetStart() == track.GetStart() and t.GetEnd() == track.GetEnd() and t.GetLayer() == track.GetLayer():
            cut_board.Remove(t)
            break
    plot_copper_only(cut_board, os.path.join(out, "cut"), name, track.GetLayer())
    notes.append(
        "cut: removed the %s track of net %s from (%.4f, %.4f) to (%.4f, %.4f), width %.4f"
        % (
            cut_board.GetLayerName(track.GetLayer()),
            track.GetNetname(),
            mm(track.GetStart().x),
            mm(track.GetStart().y),
            mm(track.GetEnd().x),
            mm(track.GetEnd().y),
            mm(track.GetWidth()),
        )
    )

    bridge_board = pcbnew.LoadBoard(source)
    a, b, width = find_bridge(bridge_board)
    bridge = pcbnew.PCB_TRACK(bridge_board)
    bridge.SetStart(a.GetPosition())
    bridge.SetEnd(b.GetPosition())
    bridge.SetWidth(width)
    bridge.SetLayer(pcbnew.F_Cu)
    bridge_board.Add(bridge)
    plot_copper_only(bridge_board, os.path.join(out, "bridge"), name, pcbnew.F_Cu)
    notes.append(
        "bridge: added a F.Cu track of width %.4f from %s at (%.4f, %.4f) to %s at (%.4f, %.4f)"
        % (
            mm(width),
            describe_pad(a),
            mm(a.GetPosition().x),
            mm(a.GetPosition().y),
            describe_pad(b),
            mm(b.GetPosition().x),
            mm(b.GetPosition().y),
        )
    )
    with open(os.path.join(out, "seeded.txt"), "w") as f:
        f.write("KiCad %s, board %s\n" % (pcbnew.Version(), os.path.relpath(source, DEMOS)))
        f.write("\n".join(notes) + "\n")


FIXED_STAMP = "2023-01-24T00:00:00+00:00"
# KiCad's time stamps: the X2 creation date and the "date ..." of its
# comment lines.
STAMPS = [
    (re.compile(r"CreationDate,[0-9T:+-]+"), "CreationDate," + FIXED_STAMP),
    (re.compile(r" date [^*\n]*"), " date " + FIXED_STAMP),
]


def fix_stamps(folder):
    """KiCad stamps every file with the time of plotting; a fixed stamp keeps
    a second run of the script byte for byte the same."""
    for root, _, files in os.walk(folder):
        for file in files:
            if file.endswith((".txt", ".kicad_pcb")):
                continue
            path = os.path.join(root, file)
            with open(path, "r", encoding="utf-8", errors="surrogateescape") as f:
                text = f.read()
            for pattern, replacement in STAMPS:
                text = pattern.sub(replacement, text)
            with open(path, "w", encoding="utf-8", errors="surrogateescape") as f:
                f.write(text)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    args = sys.argv[1:]
    if len(args) == 3 and args[0] == "--board":
        # One board per process: pcbnew keeps one project loaded, and a
        # second project's board read in the same process comes back unusable.
        if args[1] in dict(CLEAN_ONLY):
            make_clean(args[1], os.path.join(DEMOS, dict(CLEAN_ONLY)[args[1]]), args[2])
        else:
            make_board(args[1], os.path.join(DEMOS, dict(BOARDS)[args[1]]), args[2])
        return
    out_root = args[0] if args else os.path.join(here, "..", "..", "testdata", "kicad-boards")
    out_root = os.path.abspath(out_root)
    os.makedirs(out_root, exist_ok=True)
    for name, _ in BOARDS + CLEAN_ONLY:
        subprocess.run([sys.executable, os.path.abspath(__file__), "--board", name, out_root], check=True)
    fix_stamps(out_root)


if __name__ == "__main__":
    main()
