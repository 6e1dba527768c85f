#!/usr/bin/env python3
"""Writes the interface of the core loop into data/scenes/: the action
button, hand slots, inventory screen, message panels and the pause button
(hud_gameplay.json)
and the managers that tie them together (gameplay.json). The item catalogue
and the world come from lay_out_core_loop.py, which this imports."""
import os, sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ui_json import OUTLINE, STRETCH, obj, rt  # noqa: E402
from lay_out_core_loop import ITEMS, dump, template_id  # noqa: E402
from lay_out_loot import (BOX_SLOTS, CLOSE_COVERS, CLOSE_SLOTS, LOOT_TEMPLATES, OPEN_SLOTS,  # noqa: E402
                          VIDEO_COVERS, VIDEO_SLOTS)

# ---------------------------------------------------------------- interface


C = [0.5, 0.5]

# Draw order of the interface, back to front: the HUD canvas (0), the
# tutorial's banners (tutorial.json, 20), the inventory screen, the ads'
# countdown and the reward windows (25), the message panels, the admin panel,
# the pause menu and its controls list (38, 39: pause.json), the modal panels
# (death, settings, stage complete: they take every press on the screen), and
# the icon dragged between slots. The inventory screen hides
# the tutorial's banner while it is open: on a 4:3 screen it is the screen's
# whole width, and the banner would cover the bag's first row.
LAYER_INVENTORY = 24
LAYER_MESSAGES = 30
# The syringe message answers the death panel's cure button, so it stands in
# front of the modal panels (40), where its OK button can be pressed.
LAYER_OVER_MODAL = 45
LAYER_DRAG = 50
# Text stands on an opaque backing or has an outline (OUTLINE), so that it
# keeps a contrast of 4.5:1 or more whatever lies behind.


def layer(order):
    return {'type': 'Canvas', 'overrideSorting': True, 'sortOrder': order}


def image(color=(1, 1, 1, 1), sprite='', raycast=True, **extra):
    i = {'type': 'Image', 'color': list(color)}
    if sprite:
        i['sprite'] = sprite
    if not raycast:
        i['raycastTarget'] = False
    i.update(extra)
    return i


def text(t, size=36, color=(1, 1, 1, 1), align=1):
    return {'type': 'Text', 'text': t, 'fontSize': size, 'color': list(color), 'alignment': align}


def label(name, t, pos, size, fs=32, anchor=C, color=(1, 1, 1, 1), align=1):
    return obj(name, [rt(anchor, pos, size), text(t, fs, color, align)])


def button(name, pos, size, call, caption=None, anchor=C, target='Gameplay', color=(0.95, 0.75, 0.25, 1),
           arg=None, sprite='', extra=None, children=None, active=True, fs=32):
    binding = {'target': target, 'call': call}
    if arg is not None:
        binding['arg'] = arg
    comps = [rt(anchor, pos, size), image(color, sprite), {'type': 'Button', 'onClick': [binding]}]
    comps += extra or []
    kids = []
    if caption:
        kids.append(obj(name + 'Label', [STRETCH, text(caption, fs, (0.1, 0.07, 0.03, 1))]))
    kids += children or []  # in front of the caption
    return obj(name, comps, kids, active)


def closer(name, panel, pos, size, caption='OK', anchor=C):
    # A button that hides its panel (the toggle script, bound on itself).
    return button(name, pos, size, 'AdminConvas.ActiveConvas', caption, anchor, target=name,
                  extra=[{'type': 'AdminConvas', 'convas': panel}])


SLOT_COLOURS = [1, 1, 1, 0.3, 1, 1, 1, 1]  # empty look, filled look


def slot(name, pos, size=120, anchor=C, extra=None, active=True):
    return obj(name, [rt(anchor, pos, [size, size]), image((1, 1, 1, 0.9), 'slot'),
                      {'type': 'Slot', 'colors_sprite': SLOT_COLOURS, 'hp_bar': name + 'Durability'}]
               + (extra or []), [
        obj(name + 'Frame', [STRETCH, image((1, 1, 1, 1), 'slot_frame', False)], active=False),
        obj(name + 'Icon', [rt(C, [0, 4], [size - 30, size - 30]), image((1, 1, 1, 0.45), 'slot_empty', False)], [
            obj(name + 'CountBox', [rt([1, 1], [-8, -10], [46, 34]), image((1, 1, 1, 1), 'count_box', False)], [
                obj(name + 'Count', [STRETCH, text('', 26), OUTLINE])])]),
        obj(name + 'Durability', [rt([0.5, 0], [0, 10], [size - 24, 10]), image((0.15, 0.1, 0.08, 0.8), '', False),
                                  {'type': 'Slider', 'minValue': 0, 'maxValue': 1, 'value': 1,
                                   'fill': name + 'DurabilityFill'}], [
            obj(name + 'DurabilityFill', [STRETCH, image((0.45, 0.85, 0.3, 1), '', False)])], active=False),
    ], active)


HAND = ['Hand%d' % i for i in range(5)]
# The hand slots, the unlock button and the bag make one row along the bottom
# edge, under the joystick and the jump and sit buttons: a 4:3 screen is only
# 1440 canvas units wide, too narrow to fit the row between them.
HOTBAR_Y = 70
LIST = ['List%d' % i for i in range(20)]
PACK = ['Backpack%d' % i for i in range(8)]
EQUIP = [('EquipHead', 'head', 'Head'), ('EquipBody', 'body', 'Body'), ('EquipLegs', 'pants', 'Legs'),
         ('EquipBackpack', 'backpack', 'Backpack')]

hotbar_children = []
for i, h in enumerate(HAND):
    x = (i - 2) * 135
    if i >= 2:
        hotbar_children.append(obj(h + 'Locked', [rt(C, [x, 0], [120, 120]), image((0.25, 0.22, 0.2, 0.7), 'slot')], [
            obj(h + 'LockIcon', [rt(C, [0, 0], [64, 64]), image((1, 1, 1, 0.9), 'icon_lock', False)])]))
    hotbar_children.append(obj(h + 'Focus', [rt(C, [x, 0], [138, 138]), image((1, 1, 1, 1), 'slot_frame', False)],
                               active=False))
    hotbar_children.append(slot(h, [x, 0], extra=[
        {'type': 'Button', 'onClick': [{'target': 'Gameplay', 'call': 'HotbarSlots.button_slot', 'arg': i}]}],
        active=i < 2))
    # The key's number stands over the slot's right corner, clear of the slot
    # and of its focus frame, and on a 4:3 screen of the joystick.
    hotbar_children.append(obj(h + 'Key', [rt(C, [x + 54, 82], [24, 24]), text(str(i + 1), 20, (1, 0.9, 0.6, 1)),
                                           OUTLINE], active=i < 2))

panel_colour = (0.1, 0.08, 0.06, 1)


def message_panel(name, caption, extra_children=None, order=LAYER_MESSAGES):
    kids = [label(name + 'Text', caption, [0, 30], [820, 120], 34)]
    kids += extra_children or []
    kids.append(closer(name + 'Close', name, [300 if extra_children else 0, -65], [200, 70]))
    return obj(name, [rt(C, [0, 250], [900, 230]), image(panel_colour), layer(order)], kids,
               active=False, tag='Block')


def video_loading(name, fs=26):
    # Shown by the button's VideoButton while no video is ready (a press then
    # asks for nothing): a grey face over the caption that says why.
    return obj(name, [STRETCH, image((0.62, 0.62, 0.62, 1), raycast=False),
                      text('Video loading...', fs, (0.1, 0.07, 0.03, 1))], active=False)


def video_button(loading, dim=False):
    return {'type': 'VideoButton', 'loading': loading, 'dim': dim}


errors = [
    message_panel('FullHandsPanel', 'Your hands are full. Free a hand slot, or unlock another one.', [
        button('FullHandsUnlock', [-120, -65], [380, 70], 'Inventory.RewardOpenSlots', 'Unlock a hand slot',
               extra=[video_button('FullHandsUnlockLoading')],
               children=[video_loading('FullHandsUnlockLoading')])]),
    obj('UnusedErrorPanel', [rt(C, [0, 250], [10, 10])], active=False),
    message_panel('NoCoinsPanel', 'Not enough coins.'),
    message_panel('NoSyringesPanel', 'You need a syringe. The daily gifts give one, and the shop may sell one.',
                  order=LAYER_OVER_MODAL),
    obj('MessagePanel', [rt(C, [0, 250], [900, 230]), image(panel_colour), layer(LAYER_MESSAGES)], [
        obj('MessageText', [rt(C, [0, 30], [820, 120]), text('', 34)]),
        closer('MessagePanelClose', 'MessagePanel', [0, -65], [200, 70])], active=False, tag='Block'),
]

list_slots = []
for i, n in enumerate(LIST):
    col, row = i % 4, i // 4
    list_slots.append(slot(n, [70 + col * 135, -(70 + row * 135)], anchor=[0, 1]))
list_height = 5 * 135 + 10

# The inventory screen is as wide as a 4:3 screen (1440 canvas units): the
# bag's list at the left, the backpack and the selected item in the middle,
# the equipment at the right. The backpack's slots are a little smaller to
# fit the middle column.
PACK_SLOT = 110
pack_children = []
for i, n in enumerate(PACK):
    col, row = i % 4, i // 4
    pos = [(col - 1.5) * 120, 60 - row * 125]
    pack_children.append(slot(n, pos, PACK_SLOT, active=False))
for i, n in enumerate(PACK):
    col, row = i % 4, i // 4
    pos = [(col - 1.5) * 120, 60 - row * 125]
    pack_children.append(obj('BackpackCover%d' % i, [rt(C, pos, [PACK_SLOT, PACK_SLOT]),
                                                     image((0.2, 0.18, 0.16, 0.8), 'slot')], [
        obj('BackpackCover%dLock' % i, [rt(C, [0, 0], [56, 56]), image((1, 1, 1, 0.7), 'icon_lock', False)])]))

equip_children = [label('EquipmentCaption', 'Equipment', [30, 300], [300, 40], 30)]
for i, (n, kind, caption) in enumerate(EQUIP):
    pos = [-90, 170 - i * 150] if kind != 'backpack' else [90, 20]
    equip_children.append(slot(n, pos, extra=[{'type': 'EquipmentSlot', 'equipmentType': kind, 'inv': 'Gameplay'}]))
    equip_children.append(label(n + 'Caption', caption, [pos[0], pos[1] - 75], [140, 30], 24))
equip_children += [
    label('ArmourCaption', 'Armour', [-90, -330], [140, 40], 28),
    obj('ArmourValue', [rt(C, [60, -330], [120, 40]), text('0%', 30, (1, 0.85, 0.4, 1))]),
]

# The box panel stands where the equipment panel does while a box is open:
# four columns of small slots (the middle column's labels reach 325 canvas
# units right of the screen's centre, so the grid starts past them). Rows 0-1
# are always open, rows 2-3 are opened by videos (a group of five, then
# three single slots), row 4 is the locked row. Each cover lies behind its
# slots: a dark backing and a frame, and a lock in front that shows while its
# slots are hidden. A loot box opens all video slots and keeps the locked row
# shut; the lock of a video slot is a button that asks for its video.
BOX_SLOT, BOX_PITCH, BOX_ROW = 80, 86, 90
VIDEO_EDGE = (0.95, 0.75, 0.25, 1)
LOCK_FACE = (0.2, 0.18, 0.16, 1)


def box_pos(k):
    col, row = k % 4, k // 4
    return [(col - 1.5) * BOX_PITCH, 220 - row * BOX_ROW]


def lock(name, pos, video):
    kids = [obj(name + 'Icon', [rt(C, [0, 0], [40, 40]), image((1, 1, 1, 0.85), 'icon_lock', False)])]
    if video:
        return button(name, pos, [BOX_SLOT, BOX_SLOT], 'BoxController.ButRewardVideoSlot', target='LootManagers',
                      color=LOCK_FACE, sprite='slot', children=kids)
    return obj(name, [rt(C, pos, [BOX_SLOT, BOX_SLOT]), image(LOCK_FACE, 'slot')], kids)


def edges(name, pos, colour, sides):
    # Thin plain bars framing a slot: which kind of slot it is, at a glance.
    w, t, out = BOX_SLOT + 6, 3, BOX_SLOT / 2 + 2
    bars = {'Top': ([0, out], [w, t]), 'Bottom': ([0, -out], [w, t]), 'Left': ([-out, 0], [t, w]),
            'Right': ([out, 0], [t, w])}
    return [obj(name + side, [rt(C, [pos[0] + bars[side][0][0], pos[1] + bars[side][0][1]], bars[side][1]),
                              image(colour, raycast=False)]) for side in sides]


def backing(name, pos):
    return obj(name, [rt(C, pos, [BOX_SLOT, BOX_SLOT]), image((0.06, 0.05, 0.04, 1), raycast=False)])


box_children = [label('BoxCaption', 'Box', [30, 300], [300, 40], 30)]
# Covers first, so that the slots draw over their backings.
group0 = [BOX_SLOTS.index(n) for n in VIDEO_SLOTS[:5]]
box_children.append(obj(VIDEO_COVERS[0], [rt(C, [0, 0], [400, 700])],
                        [lock('BoxVideoLock0_%d' % j, box_pos(k), True) for j, k in enumerate(group0)]))
for i, n in enumerate(VIDEO_SLOTS[5:], start=1):
    pos = box_pos(BOX_SLOTS.index(n))
    cover = VIDEO_COVERS[i]
    box_children.append(obj(cover, [rt(C, [0, 0], [400, 700])],
                            [backing(cover + 'Back', pos)] + edges(cover, pos, VIDEO_EDGE, ['Top', 'Bottom', 'Left'])
                            + [lock(cover + 'Lock', pos, True)]))
for a, n in enumerate(CLOSE_SLOTS):
    pos = box_pos(BOX_SLOTS.index(n))
    cover = CLOSE_COVERS[a]
    box_children.append(obj(cover, [rt(C, [0, 0], [400, 700])],
                            [backing(cover + 'Back', pos)] + edges(cover, pos, (0.5, 0.45, 0.4, 1), ['Top', 'Bottom'])
                            + [lock(cover + 'Lock', pos, False)]))
box_children += [slot(n, box_pos(k), BOX_SLOT, active=n in OPEN_SLOTS) for k, n in enumerate(BOX_SLOTS)]
box_children += [
    button('BoxTakeAll', [-55, -245], [210, 70], 'BoxController.ButTakeAll', 'Take all', target='LootManagers'),
    # Closing keeps what is left in the box; the equipment comes back.
    button('BoxClose', [120, -245], [120, 70], 'BoxController.ClearBoxPanel', 'Close', target='LootManagers'),
    label('BoxHint', 'What you leave stays in the box.', [0, -315], [380, 40], 22, color=(0.9, 0.85, 0.75, 1)),
]
box_panel = obj('BoxPanel', [rt(C, [500, 0], [400, 700])], box_children, active=False)

screen = obj('InventoryScreen', [rt(C, [0, 70], [1440, 820]), image((0.13, 0.1, 0.07, 1)),
                                 layer(LAYER_INVENTORY)], [
    # Low enough to stay clear of the banner strip at the top of the screen.
    label('InventoryTitle', 'Inventory', [0, 352], [600, 56], 46),
    closer('InventoryClose', 'InventoryScreen', [675, 375], [70, 70], 'X'),
    label('BagCaption', 'Bag', [-440, 300], [300, 40], 30),
    obj('ListView', [rt(C, [-440, -10], [560, 600]), image((0, 0, 0, 0.3)), {'type': 'Mask'},
                     {'type': 'ScrollView', 'content': 'ListContent', 'viewport': 'ListView'}], [
        obj('ListContent', [{'type': 'RectTransform', 'anchorMin': [0, 1], 'anchorMax': [1, 1], 'pivot': [0.5, 1],
                             'anchoredPosition': [0, 0], 'sizeDelta': [0, list_height]}], list_slots)]),
    label('BackpackCaption', 'Backpack', [90, 300], [300, 40], 30),
    obj('BackpackPanel', [rt(C, [90, 120], [480, 300])], pack_children),
    obj('EquipmentPanel', [rt(C, [500, 0], [400, 700])], equip_children),
    box_panel,
    # The selected item, named and described (DragInventory fills them in).
    label('ItemName', '', [90, -70], [470, 50], 34, color=(1, 0.85, 0.4, 1)),
    label('ItemDescription', '', [90, -140], [470, 80], 26),
    label('InventoryHint', 'Drag items between slots. Q throws the item under the pointer away.',
          [90, -240], [470, 60], 22, color=(0.9, 0.85, 0.75, 1)),
    button('DeleteButton', [-35, -330], [200, 80], 'DragInventory.DeleteItem', 'Delete',
           color=(0.85, 0.35, 0.3, 1), active=False),
    button('UseButton', [215, -330], [200, 80], 'DragInventory.Equip', 'Use', active=False),
    obj('NoFreeSlotPopup', [rt(C, [0, 0], [760, 240]), image(panel_colour), layer(LAYER_MESSAGES)], [
        label('NoFreeSlotText', 'No free hand slot for this tool. Empty hand slot 1 or 2 first.', [0, 35],
              [700, 120], 32),
        closer('NoFreeSlotClose', 'NoFreeSlotPopup', [0, -70], [200, 70])], active=False, tag='Block'),
], active=False)

hud = [
    obj('Crosshair', [rt(C, [0, 0], [26, 26]), image((1, 1, 1, 0.8), 'crosshair', False)]),
    obj('CrosshairHighlight', [rt(C, [0, 0], [46, 46]), image((1, 0.85, 0.3, 1), 'crosshair', False)], active=False),
    obj('DoorRing', [rt(C, [0, 0], [120, 120]), image((1, 0.9, 0.5, 1), 'door_ring', False, fillMethod=1,
                                                      fillAmount=0)], active=False),
    obj('TargetHealth', [rt(C, [0, 62], [320, 22]), image((0.1, 0.05, 0.04, 0.8), '', False)], [
        obj('TargetHealthFill', [STRETCH, image((0.85, 0.3, 0.22, 1), '', False, fillMethod=2)])], active=False),
    obj('ActionButton', [rt([1, 0], [-470, 430], [200, 200]), image((0.2, 0.15, 0.1, 0.75), 'slot'),
                         {'type': 'Button', 'onClick': [{'target': 'Gameplay', 'call': 'GameController.button_fight'}]}], [
        obj('TakeRing', [rt(C, [0, 0], [236, 236]), image((0.45, 0.9, 0.4, 1), 'door_ring', False)], active=False),
        obj('FightRing', [rt(C, [0, 0], [236, 236]), image((0.95, 0.4, 0.3, 1), 'door_ring', False)], active=False),
        obj('IconAttack', [rt(C, [0, 0], [130, 130]), image((1, 1, 1, 1), 'icon_attack', False)]),
        obj('IconTake', [rt(C, [0, 0], [130, 130]), image((1, 1, 1, 1), 'icon_take', False)], active=False)]),
    # Under the crosshair: beside it, a 4:3 screen puts it on the action button.
    button('TakeButton', [0, -110], [170, 70], 'GameController.button_fight', 'TAKE', active=False),
    obj('Hotbar', [rt([0.5, 0], [0, HOTBAR_Y], [700, 140]),
                   {'type': 'LockedSlotCovers', 'slots': HAND[2:], 'covers': [h + 'Locked' for h in HAND[2:]]}],
        hotbar_children),
    # The unlock button follows the locked slots; its note covers its own face
    # (the button is dimmed meanwhile) rather than the joystick beside it.
    button('UnlockSlotButton', [395, HOTBAR_Y], [90, 90], 'Inventory.RewardOpenSlots', None, anchor=[0.5, 0],
           sprite='icon_plus', color=(0.45, 0.75, 0.35, 1), extra=[video_button('UnlockSlotLoading', dim=True)],
           children=[obj('UnlockSlotLoading', [rt(C, [0, 0], [90, 90]),
                                               image((0.05, 0.04, 0.03, 0.85), raycast=False),
                                               text('Video loading', 20)], active=False)]),
    button('InventoryButton', [505, HOTBAR_Y], [90, 90], 'AdminConvas.ActiveConvas', None, anchor=[0.5, 0],
           target='InventoryButton', sprite='icon_bag', color=(0.85, 0.7, 0.45, 1),
           extra=[{'type': 'AdminConvas', 'convas': 'InventoryScreen'}]),
    # The pause menu's button, in the top right corner beside the syringe
    # counter: on a 4:3 screen the banner strip ends 356 canvas units in from
    # the right edge, and the gift button stands under it.
    button('PauseButton', [-312, -70], [80, 80], 'PauseMenu.Open', None, anchor=[1, 1], target='PauseMenu',
           sprite='pause', color=(1, 1, 1, 1)),
    screen,
] + errors + [
    obj('DragIcon', [rt([0, 0], [0, 0], [110, 110]), image((0, 0, 0, 0), '', False), layer(LAYER_DRAG)]),
]
dump('hud_gameplay.json', {'objects': hud})

# ---------------------------------------------------------------- managers
gameplay = {'name': 'Gameplay', 'components': [
    {'type': 'Inventory', 'inventoryObject': 'InventoryScreen', 'equipPanel': 'EquipmentPanel',
     'boxPanel': 'BoxPanel',
     'slots': HAND + LIST + PACK, 'equipSlots': [e[0] for e in EQUIP], 'fastbarSlots': HAND,
     'equipInventSlots': HAND[:2], 'handSlots': 'Hotbar', 'but_openSlot': ['UnlockSlotButton'],
     'openSlots': HAND[2:], 'closePanel': [h + 'Key' for h in HAND[2:]], 'alwaysOpenSlots': LIST,
     'backPackSlots': PACK, 'closeBackPack': ['BackpackCover%d' % i for i in range(8)],
     'armorLabel': 'ArmourValue'},
    {'type': 'ErrorSystem', 'errors': ['FullHandsPanel', 'UnusedErrorPanel', 'NoCoinsPanel', 'NoSyringesPanel',
                                       'MessagePanel'], 'customTextError': 'MessageText'},
    {'type': 'HotbarSlots', 'slot': HAND, 'unstaticItems': ['AxeModel', 'PickModel', 'LanternModel'],
     'focusFrame': [h + 'Focus' for h in HAND], 'inventory': 'InventoryScreen'},
    {'type': 'DragInventory', 'inv': 'Gameplay', 'inventory': 'InventoryScreen', 'followMouseImage': 'DragIcon',
     'delete_but': 'DeleteButton', 'use_but': 'UseButton', 'popup_notHaveFreeSlots': 'NoFreeSlotPopup',
     'scroll': 'ListView', 'itemName': 'ItemName', 'itemDescription': 'ItemDescription'},
    {'type': 'SaveSystem', 'handSlots': HAND, 'prefabItems': [template_id(i) for i in range(len(ITEMS))],
     'playerTransform': 'Player', 'bagSlots': LIST, 'backpackSlots': PACK,
     'equipmentSlots': [e[0] for e in EQUIP], 'lootsPrefabs': LOOT_TEMPLATES,
     # The ground's extent, from the bottom of the pond to well above the hills.
     'worldMin': [-60, -8, -60], 'worldMax': [60, 60, 60]},
    {'type': 'GameController', 'inv': 'Gameplay', 'buttonTap': 'TakeRing', 'buttonFight': 'FightRing',
     'buttonAim': 'CrosshairHighlight', 'hp_bar': 'TargetHealth', 'hp_bar_line': 'TargetHealthFill',
     'icon_attack': 'IconAttack', 'icon_take': 'IconTake', 'but_take': 'TakeButton', 'actionRoll': 'DoorRing'},
]}
dump('gameplay.json', {'objects': [gameplay]})
