#!/usr/bin/env python3
"""Writes data/scenes/loot.json: the loot boxes of scene 1. The popup over
the aimed box (start the four-hour wait, shorten it by a video or for coins,
take the reward), the managers of the popup and of the box panel, and the
loot-box templates the world save re-creates by type_box (its lootsPrefabs,
set in lay_out_interface.py). The box panel itself is part of the inventory
screen (lay_out_interface.py), which takes the panel's slot names from here.

The box ant drops "LootBoxSeedPod" (type_box 0); "LootBoxAcorn" (type_box
1) is the richer chest. Run it again after a change; the JSON is committed."""
import os, sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ui_json import C, INK, LIGHT, STRETCH, button, image, label, obj, rt, text, video_loading  # noqa: E402

# ---------------------------------------------------------------- the panel's names
# Slots by position: eight always open, eight opened by videos (a group of
# five, then three single ones), and the locked row of four at the end. A
# loot box opens every video slot and keeps the locked row shut, so it fills
# at most the first sixteen.
BOX_SLOTS = ['BoxSlot%d' % k for k in range(20)]
OPEN_SLOTS = BOX_SLOTS[:8]
VIDEO_SLOTS = BOX_SLOTS[8:16]
CLOSE_SLOTS = BOX_SLOTS[16:]
VIDEO_COVERS = ['BoxVideoCover%d' % i for i in range(4)]
CLOSE_COVERS = ['BoxLockCover%d' % a for a in range(4)]

# Loot-box templates by type_box: (name, picks, what it can hold).
BOXES = [
    ('LootBoxSeedPod', 5, ['ItemSeed', 'ItemFibre', 'ItemLeaf', 'ItemTwig', 'ItemSap', 'ItemBerry',
                           'ItemHoneydew', 'ItemPebbleChip', 'ItemStoneAxe', 'ItemAcornCap']),
    ('LootBoxAcorn', 4, ['ItemMushroom', 'ItemDewDrop', 'ItemHoneydew', 'ItemBeetleShell',
                         'ItemLeafLeggings', 'ItemLeafBackpack', 'ItemGlowLantern', 'ItemThornPick']),
]
LOOT_TEMPLATES = [name for name, _, _ in BOXES]

# ---------------------------------------------------------------- popup
# Beside the crosshair, up and to the right: clear of the crosshair, the
# take button under it and the target's health bar over it, of the action
# button below on a 4:3 screen, of the reward buttons along the right edge
# (454 canvas units right of centre on 4:3) and of the tutorial's banners
# higher up. HudTest checks it on every screen shape.
POPUP_AT = [318, 118]
POPUP_SIZE = [256, 196]
PANEL = (0.1, 0.08, 0.06, 1)
GOLD = (1, 0.85, 0.45, 1)
MANAGER = 'LootManagers'


def popup():
    w = POPUP_SIZE[0] - 20
    return obj('LootPopup', [rt(C, POPUP_AT, POPUP_SIZE), image(PANEL)], [
        label('LootPopupTitle', 'Loot box', [0, 76], [w, 34], 26, color=GOLD),
        # Closed: the wait can start.
        button('LootOpenButton', [0, 0], [w, 70], MANAGER, 'LootBox.openBox', 'Open in 4 h  [O]', fs=26,
               active=False),
        # Waiting: the countdown, the coin price and the video.
        obj('LootCountdown', [rt(C, [0, 32], [w, 40])], [
            obj('LootCountdownText', [STRETCH, text('', 32, LIGHT)])], active=False),
        button('LootPayButton', [0, -22], [w, 50], MANAGER, 'LootBox.fastOpen', active=False, children=[
            obj('LootPayCaption', [rt([0, 0.5], [62, 0], [110, 44]), text('Pay  [P]', 24, INK, 0)]),
            obj('LootPriceIcon', [rt([1, 0.5], [-28, 0], [34, 34]), image((1, 1, 1, 1), 'coin', False)]),
            obj('LootPrice', [rt([1, 0.5], [-82, 0], [68, 44]), text('', 26, INK, 2)])]),
        button('LootVideoButton', [0, -76], [w, 44], MANAGER, 'LootBox.rewardTime', '-30 min video  [V]',
               fs=22, active=False, extra=[{'type': 'VideoButton', 'loading': 'LootVideoLoading', 'dim': True}],
               children=[video_loading('LootVideoLoading', 20)]),
        # Ready: the box opens on the inventory screen.
        button('LootTakeButton', [0, 0], [w, 70], MANAGER, 'LootBox.getReward', 'Take  [O]', fs=28,
               active=False),
    ], active=False)


# ---------------------------------------------------------------- templates
def part(name, at, mesh, size, color, euler=None):
    o = {'name': name, 'position': at,
         'components': [{'type': 'MeshRenderer', 'mesh': mesh, 'size': size, 'color': list(color)}]}
    if euler:
        o['euler'] = euler
    return o


POD = (0.56, 0.52, 0.22, 1)
POD_DARK = (0.36, 0.33, 0.12, 1)
SHELL = (0.55, 0.36, 0.18, 1)
CAP = (0.36, 0.24, 0.12, 1)
STEM = (0.3, 0.22, 0.1, 1)


def seed_pod():
    # A ripe pod lying on its side, split along its seam, a stalk at one end.
    return [
        part('PodHusk', [0, 0.26, 0], 'capsule', [0.52, 1.15, 0.5], POD, euler=[0, 0, 90]),
        part('PodSeam', [0, 0.5, 0], 'box', [0.92, 0.05, 0.07], POD_DARK),
        part('PodSeedA', [-0.22, 0.5, 0], 'sphere', [0.14, 0.1, 0.12], (0.72, 0.6, 0.3, 1)),
        part('PodSeedB', [0.18, 0.5, 0], 'sphere', [0.14, 0.1, 0.12], (0.72, 0.6, 0.3, 1)),
        part('PodStalk', [0.66, 0.34, 0], 'cylinder', [0.06, 0.22, 0.06], STEM, euler=[0, 0, -60]),
    ], {'type': 'BoxCollider', 'center': [0, 0.26, 0], 'size': [1.2, 0.52, 0.52]}


def acorn():
    # A great acorn with its cap on, a chest a beetle might have hidden.
    return [
        part('AcornShell', [0, 0.32, 0], 'sphere', [0.62, 0.64, 0.62], SHELL),
        part('AcornTip', [0, 0.04, 0], 'cone', [0.16, 0.1, 0.16], SHELL, euler=[180, 0, 0]),
        part('AcornCap', [0, 0.58, 0], 'sphere', [0.7, 0.3, 0.7], CAP),
        part('AcornBand', [0, 0.5, 0], 'cylinder', [0.68, 0.06, 0.68], (0.28, 0.19, 0.09, 1)),
        part('AcornStem', [0, 0.76, 0], 'cylinder', [0.06, 0.16, 0.06], STEM),
    ], {'type': 'BoxCollider', 'center': [0, 0.4, 0], 'size': [0.7, 0.82, 0.7]}


def box_template(type_box, name, picks, loots, model):
    parts, collider = model()
    return {'name': name, 'tag': 'LootBox', 'components': [
        collider,
        {'type': 'BoxWithLoot', 'OpenTime': '', 'type_box': type_box, 'loots': loots,
         'countLootinBox': picks, 'id_box': 0}], 'children': parts}


MODELS = {'LootBoxSeedPod': seed_pod, 'LootBoxAcorn': acorn}


def main():
    from lay_out_core_loop import dump
    managers = obj(MANAGER, [
        {'type': 'BoxController', 'Slots': BOX_SLOTS, 'CloseSlots': CLOSE_SLOTS,
         'backgroundCloseSlots': CLOSE_COVERS, 'VideoSlots': VIDEO_SLOTS, 'backgroundVidoSlots': VIDEO_COVERS,
         'inventory': 'Gameplay', 'saveSystem': 'Gameplay'},
        {'type': 'LootBox', 'poput': 'LootPopup', 'but_open': 'LootOpenButton',
         'but_getReward': 'LootTakeButton', 'but_fastOpen': 'LootPayButton', 'reward': 'LootVideoButton',
         'timerGo': 'LootCountdown', 'timer': 'LootCountdownText', 'text_coins': 'LootPrice',
         'timerSystem': 'Managers'},
    ])
    canvas = obj('LootCanvas', [{'type': 'Canvas'}, STRETCH], [popup()])
    dump('loot.json', {
        'objects': [managers, canvas],
        'templates': [box_template(i, name, picks, loots, MODELS[name])
                      for i, (name, picks, loots) in enumerate(BOXES)],
    })


if __name__ == '__main__':
    main()
