#!/usr/bin/python3
"""Checks the dielectric heights and trace thicknesses the impedance
calculator gives its rows against an independent reading of the stack-up
rules, on every shipped 4- and 6-layer stack template.

For each template the calculator (the impedance dialog test program, run
with its dump case) gets one row per copper layer, "Single" mode, with the
references its selectors choose: the layers directly above and below. This
script works the same heights out from the template file itself:

- two copper layers of one core: the core's dielectric;
- two copper layers across prepreg: the prepreg between them, less the
  copper pressed into it. Each side's copper counts at the residual copper
  rate (a foil by its upper copper text, a core side by its own copper);
  which of the test layer's share (a) and the reference's share (b) count
  depends on the layer kinds (f foil, c core) and on the number n of core
  sides of the pair:
      lower-side height H1: a never; b for (f,f) with n = 0 and for (f|c, c)
          with n odd;
      upper-side height H2: a always; b for (c,c) with n even and for (f,c)
          with n odd.
- an outer row takes H1 from its reference; an inner (core) row takes H1
  across its core and H2 towards the other reference.

The calculator's dump goes to a fresh folder under the temporary folder
($TMPDIR), removed afterwards, so that two runs at once never share it.

Usage: check_template_heights.py TEST_PROGRAM PROGRAM_FOLDER
"""
import glob
import json
import os
import subprocess
import sys
import tempfile

TOLERANCE = 1e-6


def number(text):
    try:
        return float(text)
    except (TypeError, ValueError):
        return 0.0


def copper_sides(layers):
    """Every copper name with its layer index, kind and own copper."""
    sides = []
    for index, layer in enumerate(layers):
        kind = layer["material_type"]
        names = [n for n in layer["layer_name"].split("/") if n]
        if kind == "1" and names:
            sides.append({"name": names[0], "layer": index, "kind": "f", "copper": number(layer["top_conductor_thick"]),
                          "side": None})
        elif kind == "2" and len(names) == 2:
            sides.append({"name": names[0], "layer": index, "kind": "c", "copper": number(layer["top_conductor_thick"]),
                          "side": 0})
            sides.append({"name": names[1], "layer": index, "kind": "c", "copper": number(layer["bot_conductor_thick"]),
                          "side": 1})
    return sides


def height(layers, test, ref, rate, upper_side):
    """The height between two neighbouring copper sides."""
    above, below = (test, ref) if test["layer"] < ref["layer"] else (ref, test)
    if above["layer"] == below["layer"]:
        return number(layers[above["layer"]]["dielectric_thick"])
    gap = sum(number(layers[i]["dielectric_thick"]) + number(layers[i]["top_conductor_thick"]) +
              number(layers[i]["bot_conductor_thick"]) for i in range(above["layer"] + 1, below["layer"]))
    n = sum(1 for s in (above, below) if s["kind"] == "c")
    a = test["copper"] * rate / 100.0
    b = ref["copper"] * rate / 100.0
    kinds = (test["kind"], ref["kind"])
    if upper_side:
        keep_b = (kinds == ("c", "c") and n % 2 == 0) or (kinds == ("f", "c") and n % 2 == 1)
        pressed = a + (b if keep_b else 0.0)
    else:
        keep_b = (kinds == ("f", "f") and n == 0) or (kinds[1] == "c" and n % 2 == 1)
        pressed = b if keep_b else 0.0
    return gap - pressed


def expected_rows(path, rate):
    with open(path, encoding="utf-8") as source:
        layers = json.load(source)
    sides = copper_sides(layers)
    rows = []
    for i, test in enumerate(sides):
        upper = sides[i - 1] if i > 0 else None
        lower = sides[i + 1] if i + 1 < len(sides) else None
        outer = upper is None or lower is None
        row = {"layer": test["name"], "H1": None, "H2": None,
               "T1": 0.035 if outer else test["copper"]}
        if outer:
            row["H1"] = height(layers, test, lower or upper, rate, False)
        elif test["side"] == 0:
            row["H1"] = height(layers, test, lower, rate, False)
            row["H2"] = height(layers, test, upper, rate, True)
        else:
            row["H1"] = height(layers, test, upper, rate, False)
            row["H2"] = height(layers, test, lower, rate, True)
        rows.append(row)
    return rows


def calculated(program, files):
    """The calculator's rows for the templates, or None when it failed."""
    with tempfile.TemporaryDirectory(prefix="template_heights-") as work:
        dump = os.path.join(work, "template_heights.json")
        env = dict(os.environ, PELLORA_HEIGHT_FILES=";".join(files), PELLORA_HEIGHT_DUMP=dump,
                   QT_QPA_PLATFORM=os.environ.get("QT_QPA_PLATFORM", "offscreen"))
        run = subprocess.run([program, "--gtest_also_run_disabled_tests",
                              "--gtest_filter=DISABLED_ImpedanceHeightDump.*"], env=env, capture_output=True, text=True)
        if run.returncode != 0:
            print(run.stdout, run.stderr)
            return None
        with open(dump, encoding="utf-8") as source:
            return json.load(source)


def main():
    program, folder = sys.argv[1:3]
    files = sorted(glob.glob(os.path.join(folder, "impedance", "*", "4", "*", "*", "*.json")) +
                   glob.glob(os.path.join(folder, "impedance", "*", "6", "*", "*", "*.json")))
    if not files:
        print("no 4- or 6-layer templates under", folder)
        return 1
    got = calculated(program, files)
    if got is None:
        return 1
    failures = 0
    checked = 0
    for path in files:
        rows = [r for r in got if os.path.normpath(r["file"]) == os.path.normpath(path)]
        if not rows:
            print("no rows for", path)
            failures += 1
            continue
        expected = expected_rows(path, rows[0]["rate"])
        if [r["layer"] for r in rows] != [e["layer"] for e in expected]:
            print("layers differ in", path, [r["layer"] for r in rows])
            failures += 1
            continue
        for row, want in zip(rows, expected):
            for key in ("H1", "H2", "T1"):
                if want[key] is None:
                    continue
                checked += 1
                if abs(row[key] - want[key]) > TOLERANCE:
                    print("%s %s %s: calculator %.6f, rules %.6f" % (path, row["layer"], key, row[key], want[key]))
                    failures += 1
    print("%d templates, %d values checked, %d differ" % (len(files), checked, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
