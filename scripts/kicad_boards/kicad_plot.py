#!/usr/bin/python3
"""Plots a KiCad board into the files a board house is sent, with KiCad's
own plotter (the pcbnew module of Debian's kicad package):

    /usr/bin/python3 kicad_plot.py BOARD.kicad_pcb OUT [ZIP]

OUT receives a Gerber X2 file (with net attributes) of every copper layer
and of the mask, paste, silkscreen and Edge.Cuts layers, the Excellon drill
files (plated and non-plated apart) and the IPC-D-356 netlist
<board>.d356; with ZIP they are also packed into that zip file, flat.
The board fabrication test data and the local service's design conversion
both plot through these functions. Exit status 0 on success, 1 when the
board cannot be read or plotted, 2 for a wrong command line.
"""

import os
import sys
import zipfile

import pcbnew


def layer_file_suffix(board, layer):
    return board.GetLayerName(layer).replace(".", "_")


def plot_layers(board, out_dir, name, layers):
    """Gerber X2 (with net attributes) of the given layers."""
    pc = pcbnew.PLOT_CONTROLLER(board)
    po = pc.GetPlotOptions()
    po.SetOutputDirectory(out_dir)
    po.SetFormat(pcbnew.PLOT_FORMAT_GERBER)
    po.SetUseGerberX2format(True)
    po.SetIncludeGerberNetlistInfo(True)
    po.SetUseGerberProtelExtensions(False)
    po.SetCreateGerberJobFile(False)
    po.SetPlotFrameRef(False)
    po.SetSubtractMaskFromSilk(False)
    po.SetUseAuxOrigin(False)
    po.SetDrillMarksType(pcbnew.PCB_PLOT_PARAMS.NO_DRILL_SHAPE)
    po.SetSkipPlotNPTH_Pads(False)
    po.SetMirror(False)
    for layer in layers:
        pc.SetLayer(layer)
        pc.OpenPlotfile(layer_file_suffix(board, layer), pcbnew.PLOT_FORMAT_GERBER, name)
        pc.PlotLayer()
    pc.ClosePlot()


def plot_drills(board, out_dir):
    writer = pcbnew.EXCELLON_WRITER(board)
    writer.SetOptions(False, False, pcbnew.wxPoint(0, 0), False)
    writer.SetFormat(True)  # metric
    writer.CreateDrillandMapFilesSet(out_dir, True, False)


def write_netlist(board, path):
    pcbnew.IPC356D_WRITER(board).Write(path)


# The layers a board house is sent besides the copper.
FABRICATION_LAYERS = [
    pcbnew.F_Paste,
    pcbnew.F_SilkS,
    pcbnew.F_Mask,
    pcbnew.B_Mask,
    pcbnew.B_SilkS,
    pcbnew.B_Paste,
    pcbnew.Edge_Cuts,
]


def plotted_layers(board):
    """Every copper layer and the fabrication layers of the board."""
    enabled = set(board.GetEnabledLayers().Seq())
    copper = [layer for layer in board.GetEnabledLayers().CuStack()]
    return copper + [layer for layer in FABRICATION_LAYERS if layer in enabled]


def plot_set(board, out_dir, name):
    os.makedirs(out_dir, exist_ok=True)
    plot_layers(board, out_dir, name, plotted_layers(board))
    plot_drills(board, out_dir)



def convert(source, out_dir, archive=None):
    board = pcbnew.LoadBoard(source)
    if board is None:
        raise RuntimeError("the board cannot be read")
    name = os.path.splitext(os.path.basename(source))[0]
    plot_set(board, out_dir, name)
    write_netlist(board, os.path.join(out_dir, name + ".d356"))
    if archive:
        with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as packed:
            for entry in sorted(os.listdir(out_dir)):
                packed.write(os.path.join(out_dir, entry), entry)


def main(argv):
    if len(argv) not in (3, 4):
        sys.stderr.write(__doc__)
        return 2
    try:
        convert(argv[1], argv[2], argv[3] if len(argv) == 4 else None)
    except Exception as error:  # pcbnew raises several kinds
        sys.stderr.write("kicad_plot: %s\n" % error)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
