#!/usr/bin/env python3
"""Lays out scene 1's construction sites into data/scenes/building.json: a
twig bridge over the puddle east of the start and a leaf shelter on the way
there. Each site is an object with BuildElements and a box collider around
its unfinished look; child 0 is that look (stakes, strings, a stack of
sticks), child 1 the finished structure with colliders of its own, so the
bridge can be walked over. Over each site stands a world label with one
progress row per requirement (InfoBarBuild) and a "Hand over" button; the
G key gives while the label shows.

Item ids are positions in the catalogue (scripts/lay_out_core_loop.py); the
building parts 17-19 are made on the building tab of the crafting screen.
"""
import json
import math
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "scenes",
                   "building.json")

FIBRE, LEAF, TWIG = 0, 1, 2
TWIG_BUNDLE, LEAF_PANEL, PEBBLE_FOOTING = 17, 18, 19
NAMES = {FIBRE: "Fibre", LEAF: "Leaf", TWIG: "Twig", TWIG_BUNDLE: "Twig bundle",
         LEAF_PANEL: "Leaf panel", PEBBLE_FOOTING: "Pebble footing"}

BARK = [0.55, 0.4, 0.22, 1]
PALE = [0.78, 0.68, 0.48, 1]
STRING = [0.92, 0.88, 0.7, 1]
GREEN = [0.27, 0.56, 0.2, 1]
DARK_GREEN = [0.2, 0.44, 0.15, 1]


def r3(v):
    return [round(x, 3) for x in v]


def part(name, at, mesh, size, color, collider=False, euler=None):
    o = {"name": name, "position": r3(at),
         "components": [{"type": "MeshRenderer", "mesh": mesh, "size": r3(size), "color": color}]}
    if euler:
        o["euler"] = r3(euler)
    if collider:
        o["components"].append({"type": "BoxCollider", "size": r3(size)})
    return o


def group(name, children, active=True):
    o = {"name": name, "children": children}
    if not active:
        o["active"] = False
    return o


def rect(anchor_min, anchor_max, size, at=(0, 0), pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(anchor_min), "anchorMax": list(anchor_max),
            "pivot": list(pivot), "sizeDelta": list(size), "anchoredPosition": list(at)}


def text(name, value, y, h, size, color, align, x0=0.0, x1=1.0):
    return {"name": name, "components": [
        rect((x0, 1), (x1, 1), (0, h), (0, -y), (0.5, 1)),
        {"type": "Text", "text": value, "fontSize": size, "color": color, "alignment": align}]}


def site_label(site, title, needs, offset):
    """The plate over a site: title, a row per requirement, the button."""
    rows = []
    y = 62
    for k, (item, amount) in enumerate(needs):
        label = "%s%dCount" % (site, k)
        rows.append(text("%s%dName" % (site, k), NAMES[item], y, 44, 30, [1, 1, 1, 1], 0,
                         0.06, 0.7))
        rows.append(text(label, "0/%d" % amount, y, 44, 30, [1, 0.92, 0.7, 1], 2, 0.7, 0.94))
        y += 44
    # The hint and the button go together: both hide once the site stands.
    hint = text(site + "Hint", "Press G or tap to hand over", 0, 34, 24, [0.85, 0.85, 0.8, 1], 1)
    button = {"name": site + "HandOverButton", "components": [
        rect((0.5, 1), (0.5, 1), (300, 70), (0, -42), (0.5, 1)),
        {"type": "Image", "color": [0.36, 0.55, 0.2, 1]},
        {"type": "Button", "onClick": [{"target": site, "call": "BuildElements.SetElements"}]}],
        "children": [{"name": site + "HandOverText", "components": [
            rect((0, 0), (1, 1), (0, 0)),
            {"type": "Text", "text": "Hand over", "fontSize": 32, "color": [1, 1, 1, 1],
             "alignment": 1}]}]}
    hand_over = {"name": site + "HandOver", "components": [
        rect((0, 1), (1, 1), (0, 112), (0, -(y + 4)), (0.5, 1))], "children": [hint, button]}
    y += 130
    plate = {"name": site + "Plate", "active": False, "components": [
        rect((0, 0), (0, 0), (460, y), pivot=(0.5, 0)),
        {"type": "Image", "color": [0.08, 0.07, 0.05, 0.85], "raycastTarget": False}],
        "children": [text(site + "Title", title, 10, 48, 36, [1, 1, 1, 1], 1)] + rows +
        [hand_over]}
    bars = [{"name": "%s%dBar" % (site, k), "components": [
        {"type": "InfoBarBuild", "player": "Player", "count": "%s%dCount" % (site, k),
         "buildElements": site, "id": k}]} for k in range(len(needs))]
    return {"name": site + "Label", "components": [
        {"type": "WorldLabel", "target": site, "offset": r3(offset), "maxDistance": 9,
         "label": site + "Plate"}], "children": [plate] + bars}


def site(name, at, needs, collider, frame, built):
    return {"name": name, "position": r3(at), "components": [
        {"type": "BuildElements", "currentCount": 0, "maxCount": len(needs),
         "itemsNeeded": [{"itemID": i, "amountCurrent": 0, "amountMax": n} for i, n in needs],
         "siteName": name, "handOverLabel": name + "Plate", "handOverButton": name + "HandOver"},
        {"type": "BoxCollider", "center": r3(collider[0]), "size": r3(collider[1])}],
        "children": [frame, built]}


# The twig bridge: the puddle is 12 across (x 12..24) at z -6; the site
# stands on its west bank, the deck reaches the east bank.
BRIDGE_AT = (11.2, 0, -6)
SPAN = 13.6
bridge_needs = [(TWIG_BUNDLE, 3), (PEBBLE_FOOTING, 2)]
bridge_frame = group("TwigBridgeFrame", [
    part("BridgeStakeNW", (0.4, 0.4, -1.0), "cylinder", (0.12, 0.8, 0.12), PALE),
    part("BridgeStakeSW", (0.4, 0.4, 1.0), "cylinder", (0.12, 0.8, 0.12), PALE),
    part("BridgeStakeNE", (SPAN, 0.4, -1.0), "cylinder", (0.12, 0.8, 0.12), PALE),
    part("BridgeStakeSE", (SPAN, 0.4, 1.0), "cylinder", (0.12, 0.8, 0.12), PALE),
    part("BridgeStringN", (SPAN / 2 + 0.2, 0.7, -1.0), "box", (SPAN - 0.4, 0.03, 0.03), STRING),
    part("BridgeStringS", (SPAN / 2 + 0.2, 0.7, 1.0), "box", (SPAN - 0.4, 0.03, 0.03), STRING),
    part("BridgeStickA", (0.6, 0.1, -0.3), "cylinder", (0.14, 1.6, 0.14), BARK, euler=(0, 0, 90)),
    part("BridgeStickB", (0.6, 0.1, 0.0), "cylinder", (0.14, 1.6, 0.14), BARK, euler=(0, 10, 90)),
    part("BridgeStickC", (0.6, 0.26, -0.15), "cylinder", (0.14, 1.6, 0.14), BARK,
         euler=(0, -8, 90)),
    part("BridgeFootingMark", (SPAN / 2 + 0.2, -0.3, 0), "box", (0.6, 0.05, 0.6), PALE),
])
deck = [part("BridgeDeck", (SPAN / 2 + 0.2, -0.05, 0), "box", (SPAN + 0.4, 0.3, 2.2), BARK,
             collider=True)]
for i in range(7):
    x = 0.8 + i * (SPAN - 1.2) / 6
    deck.append(part("BridgePlank%d" % i, (x, 0.11, 0), "box", (0.25, 0.04, 2.3), PALE))
for side, z in (("N", -1.05), ("S", 1.05)):
    deck.append(part("BridgeRail" + side, (SPAN / 2 + 0.2, 0.55, z), "cylinder",
                     (0.1, SPAN, 0.1), BARK, euler=(0, 0, 90)))
    for i in range(4):
        x = 0.4 + i * (SPAN - 0.4) / 3
        deck.append(part("BridgePost%s%d" % (side, i), (x, 0.3, z), "cylinder",
                         (0.1, 0.55, 0.1), BARK))
deck.append(part("BridgeFooting", (SPAN / 2 + 0.2, -0.75, 0), "cylinder", (0.7, 1.1, 0.7),
                 [0.62, 0.6, 0.55, 1]))
bridge = site("TwigBridge", BRIDGE_AT, bridge_needs, ((0.6, 0.5, 0), (1.4, 1.0, 2.4)),
              bridge_frame, group("TwigBridgeBuilt", deck, active=False))

# The leaf shelter, on free ground south of the way to the puddle.
SHELTER_AT = (2.5, 0, -8.5)
shelter_needs = [(LEAF, 6), (FIBRE, 4), (LEAF_PANEL, 2)]
shelter_frame = group("LeafShelterFrame", [
    part("ShelterStakeA", (-1.1, 0.8, -1.1), "cylinder", (0.1, 1.6, 0.1), PALE),
    part("ShelterStakeB", (1.1, 0.8, -1.1), "cylinder", (0.1, 1.6, 0.1), PALE),
    part("ShelterStakeC", (-1.1, 0.8, 1.1), "cylinder", (0.1, 1.6, 0.1), PALE),
    part("ShelterStakeD", (1.1, 0.8, 1.1), "cylinder", (0.1, 1.6, 0.1), PALE),
    part("ShelterRidgePole", (0, 1.6, 0), "cylinder", (0.08, 2.3, 0.08), BARK,
         euler=(90, 0, 0)),
    part("ShelterOutline", (0, 0.02, 0), "box", (2.4, 0.02, 2.4), [0.4, 0.52, 0.28, 1]),
    part("ShelterLeafPile", (1.6, 0.12, 0.8), "box", (0.6, 0.24, 0.5), GREEN),
])
slope = math.degrees(math.atan2(1.6, 1.2))
panel_len = math.hypot(1.6, 1.2) + 0.2
shelter_built = group("LeafShelterBuilt", [
    part("ShelterRoofWest", (-0.6, 0.8, 0), "box", (0.08, panel_len, 2.6), GREEN,
         collider=True, euler=(0, 0, -(90 - slope))),
    part("ShelterRoofEast", (0.6, 0.8, 0), "box", (0.08, panel_len, 2.6), DARK_GREEN,
         collider=True, euler=(0, 0, 90 - slope)),
    part("ShelterBack", (0, 0.7, -1.25), "box", (2.2, 1.4, 0.06), DARK_GREEN),
    part("ShelterMat", (0, 0.02, 0), "box", (2.2, 0.03, 2.4), [0.6, 0.5, 0.3, 1]),
    part("ShelterRidge", (0, 1.62, 0), "cylinder", (0.1, 2.7, 0.1), BARK, euler=(90, 0, 0)),
], active=False)
shelter = site("LeafShelter", SHELTER_AT, shelter_needs, ((0, 0.8, 0), (2.4, 1.6, 2.4)),
               shelter_frame, shelter_built)

labels = {"name": "SiteLabels", "components": [
    # In front of the touch look field, so the button takes presses; behind
    # the tutorial and every panel.
    {"type": "Canvas", "sortOrder": 5},
    rect((0, 0), (1, 1), (0, 0))],
    "children": [site_label("TwigBridge", "Twig bridge", bridge_needs, (0.6, 1.5, 0)),
                 site_label("LeafShelter", "Leaf shelter", shelter_needs, (0, 1.7, 0))]}

with open(OUT, "w") as f:
    json.dump({"objects": [bridge, shelter, labels]}, f, indent=1)
    f.write("\n")
