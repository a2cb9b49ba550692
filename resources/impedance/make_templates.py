#!/usr/bin/python3
"""Writes the first stack template tree of the impedance calculator beside
itself: <language>/<layers>/<thickness>/<copper>/A.json and B.json, one
stack-up file per structure (layers top first, thicknesses in mm).

Structure A is core-heavy (30 % of the dielectric in prepreg), structure B
prepreg-heavy (45 %). Outer foils are 0.035 mm; inner copper is 0.018 mm for
0.5oz and 0.035 mm for 1oz. Each stack-up is sized so that its pressing
thickness at the default residual copper rate (70 %) is the folder's nominal
thickness. Two-layer boards are a single core (A) or a light board between
two prepregs and foils (B). Standard library only."""
import json
import os

RATE = 0.70
OUTER = 0.035
COPPER = {"0.5oz": 0.018, "1oz": 0.035}
NAMES = {
    "en": {"pp": "pp", "copper": "copper", "core": "core", "nocore": "no core", "foil": "Copper foil",
           "prepreg": "Prepreg", "corenote": "FR-4 Tg 150", "ppnote": "After pressing"},
    "zh": {"pp": "pp", "copper": "铜箔", "core": "芯板", "nocore": "光板", "foil": "铜箔",
           "prepreg": "半固化片", "corenote": "FR-4 Tg 150", "ppnote": "压合后厚度"},
}


def mm(value):
    return "%.4f" % value


def layer(texts, kind, name, top, bot, dielectric, dk, note):
    code = {"pp": "0", "copper": "1", "core": "2", "nocore": "3"}[kind]
    return {"layer_name": "", "material": texts[kind], "material_name": name, "material_type": code,
            "top_conductor_thick": mm(top), "bot_conductor_thick": mm(bot), "dielectric_thick": mm(dielectric),
            "dielectric_constant": dk, "material_properties": note}


def foil(texts, top):
    return layer(texts, "copper", texts["foil"], OUTER if top else 0, 0 if top else OUTER, 0, "", "")


def prepreg(texts, thickness):
    return layer(texts, "pp", "%s %.3f" % (texts["prepreg"], thickness), 0, 0, thickness, "4.2", texts["ppnote"])


def core(texts, dielectric, copper):
    name = "FR4 %.2f" % dielectric
    return layer(texts, "core", name, copper, copper, dielectric, "4.5", texts["corenote"])


def stack(texts, layers, thickness, copper, pp_share):
    if layers == 2:
        if pp_share < 0.4:
            return [core(texts, round(thickness - 2 * OUTER * RATE, 3), OUTER)]
        pp = round((thickness - 2 * OUTER) * pp_share / 2, 3)
        light = round(thickness - 2 * OUTER - 2 * pp, 3)
        return [foil(texts, True), prepreg(texts, pp),
                layer(texts, "nocore", "FR4 %.2f" % light, 0, 0, light, "4.5", texts["corenote"]),
                prepreg(texts, pp), foil(texts, False)]
    cores = layers // 2 - 1
    dielectric = thickness - 2 * OUTER - cores * 2 * copper * RATE
    pp = round(dielectric * pp_share / (cores + 1), 3)
    core_d = round((dielectric - (cores + 1) * pp) / cores, 3)
    result = [foil(texts, True), prepreg(texts, pp)]
    for _ in range(cores):
        result += [core(texts, core_d, copper), prepreg(texts, pp)]
    return result + [foil(texts, False)]


def name_layers(layers):
    counter = 1
    for entry in layers:
        if entry["material_type"] == "1":
            entry["layer_name"] = "L%d" % counter
            counter += 1
        elif entry["material_type"] == "2":
            entry["layer_name"] = "L%d/L%d" % (counter, counter + 1)
            counter += 2
    return layers


def main():
    root = os.path.dirname(os.path.abspath(__file__))
    for language, texts in NAMES.items():
        for layers in (2, 4, 6, 8):
            for thickness in ("1.0", "1.6", "2.0"):
                for copper_key, copper in COPPER.items():
                    folder = os.path.join(root, language, str(layers), thickness, copper_key)
                    os.makedirs(folder, exist_ok=True)
                    for name, share in (("A.json", 0.30), ("B.json", 0.45)):
                        data = name_layers(stack(texts, layers, float(thickness), copper, share))
                        with open(os.path.join(folder, name), "w", encoding="utf-8", newline="\n") as out:
                            json.dump(data, out, ensure_ascii=False, indent=4, sort_keys=True)
                            out.write("\n")


if __name__ == "__main__":
    main()
