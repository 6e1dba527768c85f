#!/usr/bin/env python3
"""Writes data/scenes/crafting.json: the crafting screen of scene 1. The
crafting and building panels on an object of their own (they run while the
screen is closed, so a run keeps counting), the HUD button that opens the
screen, and the screen: a modal window with two tabs, each a scrolling list
of recipe entries beside the chosen recipe's detail panel.

The recipes are the CRAFTING and BUILDING tables below, by item name; ids
come from the catalogue in lay_out_core_loop.py. The game refuses, with a
warning, a recipe that names a kind outside the catalogue or an amount below
1; this script refuses them first. Run it again after a change; the JSON is
committed. The pictures come from draw_item_icons.py."""
import os, sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ui_json import C, IDLE, LIGHT, STRETCH, button, image, label, obj, rt, text, video_loading  # noqa: E402
from lay_out_core_loop import ITEMS, dump, template_id  # noqa: E402

TOP = [0.5, 1]
RIGHT_TOP = [1, 1]

PANEL = (0.1, 0.08, 0.06, 1)
CARD = (0.22, 0.17, 0.12, 1)
CELL = (0.16, 0.12, 0.09, 1)
GOLD = (1, 0.85, 0.45, 1)
HIGHLIGHT = (1, 0.82, 0.29, 1)

# In front of the HUD (0), the tutorial's banners (20) and the inventory
# screen (24), behind the message panels (30), so that "You don't have enough
# resources for crafting" shows over the window that caused it.
LAYER_WINDOW = 25
BACKDROP = [0, 0, 0, 0.55]

ITEM_ID = {it['name']: i for i, it in enumerate(ITEMS)}

# ---------------------------------------------------------------- recipes
# (product, units made, [(ingredient, units), ...]); at most five ingredients
# show in the panel's cells. Everything comes from the meadow: fibre and
# seeds from grass blades, leaves from clover, twigs, pebble chips, sap beads,
# and the berries and dew drops lying about. Berry juice is the first recipe
# and needs only what lies by the start, since the tutorial asks for a craft
# before the player holds an axe.
CRAFTING = [
    ('Berry juice', 1, [('Berry', 1), ('Dew drop', 1)]),
    ('Stone axe', 1, [('Twig', 2), ('Pebble chip', 1), ('Fibre', 2)]),
    ('Thorn pick', 1, [('Twig', 3), ('Pebble chip', 4), ('Sap', 1), ('Fibre', 2)]),
    ('Glow lantern', 1, [('Seed', 2), ('Sap', 2), ('Fibre', 1)]),
    ('Acorn cap', 1, [('Leaf', 3), ('Fibre', 3), ('Sap', 1)]),
    ('Beetle shell', 1, [('Pebble chip', 4), ('Leaf', 2), ('Sap', 2), ('Fibre', 4), ('Twig', 1)]),
    ('Leaf leggings', 1, [('Leaf', 5), ('Fibre', 3)]),
    ('Leaf backpack', 1, [('Leaf', 6), ('Fibre', 6), ('Twig', 2)]),
    ('Seed cake', 4, [('Seed', 3), ('Sap', 1)]),
    ('Honeydew', 1, [('Dew drop', 2), ('Sap', 1)]),
    # The building parts once more, made in a timed run: the building tab
    # makes them only after a video.
    ('Twig bundle', 1, [('Twig', 4), ('Fibre', 2)]),
    ('Leaf panel', 1, [('Leaf', 4), ('Fibre', 2), ('Sap', 1)]),
    ('Pebble footing', 1, [('Pebble chip', 4), ('Sap', 1)]),
]
# Building recipes: (name of the building part, units made, ingredients).
# Their products are what the construction sites in the meadow take.
BUILDING = [
    ('Twig bundle', 1, [('Twig', 4), ('Fibre', 2)]),
    ('Leaf panel', 1, [('Leaf', 4), ('Fibre', 2), ('Sap', 1)]),
    ('Pebble footing', 1, [('Pebble chip', 4), ('Sap', 1)]),
]
CELLS = 5


def check(table):
    for product, amount, needs in table:
        assert product in ITEM_ID, product
        assert amount >= 1, product
        assert needs and len(needs) <= CELLS, product
        for name, units in needs:
            assert name in ITEM_ID and units >= 1, (product, name)


check(CRAFTING)
check(BUILDING)


# ---------------------------------------------------------------- pieces


MANAGER = 'CraftManagers'
WINDOW = 'CraftingWindow'

# ---------------------------------------------------------------- lists
LIST_W, LIST_H = 470, 690
ENTRY_H, ENTRY_GAP = 96, 8


def entry_id(prefix, k):
    return '%sEntry%d' % (prefix, k)


def entry(prefix, k, product, amount, needs, build):
    name = entry_id(prefix, k)
    it = ITEMS[ITEM_ID[product]]
    caption = product if amount == 1 else '%s x%d' % (product, amount)
    recipe = {'type': 'CraftingSlot',
              'itemsNeeded': [{'itemID': ITEM_ID[n], 'amountNeeded': u} for n, u in needs],
              'inv': 'Gameplay', 'craftedItem': template_id(ITEM_ID[product]), 'craftedItemAmount': amount,
              'build': build, 'name': product if build else ''}
    # Children by position: 0 caption, 1 selection highlight, 2 icon.
    return obj(name, [
        {'type': 'RectTransform', 'anchorMin': [0, 1], 'anchorMax': [1, 1], 'pivot': [0.5, 1],
         'anchoredPosition': [0, -(ENTRY_GAP + k * (ENTRY_H + ENTRY_GAP))], 'sizeDelta': [-16, ENTRY_H]},
        image(CARD), {'type': 'Button', 'onClick': [{'target': name, 'call': 'CraftingSlot.SelectItem'}]},
        recipe], [
        obj(name + 'Caption', [rt([0, 0.5], [255, 0], [330, 70]), text(caption, 32, LIGHT, 0)]),
        # The crafting panel's entry chosen at start shows its highlight from the first frame.
        obj(name + 'Highlight', [STRETCH, image(HIGHLIGHT, 'slot_frame', False)], active=k == 0 and not build),
        obj(name + 'Icon', [rt([0, 0.5], [50, 0], [76, 76]), image((1, 1, 1, 1), it['sprite'], False)]),
    ])


def recipe_list(prefix, table, build):
    content = prefix + 'ListContent'
    height = ENTRY_GAP + len(table) * (ENTRY_H + ENTRY_GAP)
    return obj(prefix + 'List', [rt(C, [-425, 0], [LIST_W, LIST_H]), image((0.05, 0.04, 0.03, 1)),
                                 {'type': 'Mask'},
                                 {'type': 'ScrollView', 'content': content, 'horizontal': False}], [
        obj(content, [{'type': 'RectTransform', 'anchorMin': [0, 1], 'anchorMax': [1, 1], 'pivot': [0.5, 1],
                       'anchoredPosition': [0, 0], 'sizeDelta': [0, height]}],
            [entry(prefix, k, *r, build) for k, r in enumerate(table)]),
    ])


# ---------------------------------------------------------------- detail panels
CELL_SIZE, CELL_STEP = 140, 158


def need_cell(prefix, k):
    name = '%sNeed%d' % (prefix, k)
    x = (k - (CELLS - 1) / 2) * CELL_STEP
    # Children by position, as the panels address them: 0 the plate, 1 its
    # frame, 2 the ingredient's icon, 3 the count box with its label (held/needed).
    return obj(name, [rt(C, [x, -20], [CELL_SIZE, CELL_SIZE])], [
        obj(name + 'Plate', [STRETCH, image(CELL, raycast=False)]),
        obj(name + 'Frame', [STRETCH, image((1, 1, 1, 0.35), 'slot', False)]),
        obj(name + 'Icon', [rt(C, [0, 12], [92, 92]), image((1, 1, 1, 1), 'slot_empty', False)]),
        obj(name + 'CountBox', [rt([0.5, 0], [0, 22], [120, 40]), image((0.05, 0.04, 0.03, 0.95), raycast=False)], [
            obj(name + 'Count', [STRETCH, text('0/0', 28, GOLD)])]),
    ])


def detail(prefix, make_button, fast_button, hint=None):
    panel = prefix + 'Detail'
    kids = [
        obj(prefix + 'Icon', [rt(C, [-300, 215], [150, 150]), image((1, 1, 1, 1), 'slot_empty', False)]),
        obj(prefix + 'IconCountBox', [rt(C, [-245, 160], [70, 44]), image((0.05, 0.04, 0.03, 0.95), raycast=False)], [
            obj(prefix + 'IconCount', [STRETCH, text('1', 30, GOLD)])]),
        label(prefix + 'Name', '', [115, 262], [560, 60], 44, align=0),
        label(prefix + 'Description', '', [115, 175], [560, 110], 28, align=0),
        label(prefix + 'NeedsCaption', 'Needs (you hold / it takes)', [0, 80], [760, 44], 28, color=GOLD),
        *[need_cell(prefix, k) for k in range(CELLS)],
        make_button,
        fast_button,
    ]
    if hint:
        kids.append(hint)
    return obj(panel, [rt(C, [245, 0], [820, LIST_H]), image(CARD, raycast=False)], kids, active=False)


craft_timer = obj('CraftTimer', [rt(C, [-200, -205], [340, 90]), image(CELL, raycast=False)], [
    label('CraftTimerCaption', 'Crafting:', [-60, 0], [180, 60], 32, color=LIGHT),
    label('CraftTimerText', '120s', [85, 0], [120, 60], 36, color=GOLD)], active=False)

craft_detail = detail(
    'Craft',
    button('CraftDo', [-200, -205], [340, 90], MANAGER, 'CraftSystem.Craft', 'Craft (2 min)'),
    button('CraftFast', [200, -205], [340, 90], MANAGER, 'CraftSystem.CraftCompleate', 'Craft now: video',
           extra=[{'type': 'VideoButton', 'loading': 'CraftFastLoading', 'dim': True}],
           children=[video_loading('CraftFastLoading')]))
craft_detail['children'].append(craft_timer)

# The building panel's build control does nothing (there is no placing of
# buildings): it reads so, greyed, and the hint says where the parts go.
build_detail = detail(
    'Build',
    button('BuildDo', [-200, -205], [340, 90], MANAGER, 'BuildSystem.Craft', 'No placing here', color=IDLE),
    button('BuildFast', [200, -205], [340, 90], MANAGER, 'BuildSystem.CraftCompleate', 'Make now: video',
           extra=[{'type': 'VideoButton', 'loading': 'BuildFastLoading', 'dim': True}],
           children=[video_loading('BuildFastLoading')]),
    hint=label('BuildHint', 'Parts are handed to a site in the meadow. Make one at once with a video, '
               'or on the Crafting tab in 2 minutes.', [0, -300], [780, 70], 26, color=LIGHT))
# Never shown: the building panel runs no timed run.
build_detail['children'].append(obj('BuildTimer', [rt(C, [-200, -205], [340, 90])], [
    label('BuildTimerText', '', [0, 0], [300, 60], 32)], active=False))

# ---------------------------------------------------------------- window
WIN_W, WIN_H = 1380, 900
TAB_W = 300
tabs = [button('CraftTabButton', [-530 + TAB_W / 2, -125], [TAB_W, 66], MANAGER, 'CraftSystem.ShowTab',
               'Crafting', anchor=TOP, arg=0, fs=30),
        button('BuildTabButton', [-530 + TAB_W * 1.5 + 20, -125], [TAB_W, 66], MANAGER, 'CraftSystem.ShowTab',
               'Building', anchor=TOP, arg=1, fs=30)]
craft_tab = obj('CraftTab', [rt(C, [0, -75], [WIN_W - 40, LIST_H])],
                [recipe_list('Craft', CRAFTING, False), craft_detail])
# The building panel stays hidden until a part is chosen (it has no start step).
build_prompt = label('BuildPrompt', 'Choose a building part from the list.', [245, 0], [760, 60], 32)
build_tab = obj('BuildTab', [rt(C, [0, -75], [WIN_W - 40, LIST_H])],
                [recipe_list('Build', BUILDING, True), build_prompt, build_detail], active=False)

window = obj(WINDOW, [rt(C, [0, 0], [WIN_W, WIN_H]), image(PANEL),
                      {'type': 'Canvas', 'modal': True, 'sortOrder': LAYER_WINDOW, 'backdrop': BACKDROP}], [
    label(WINDOW + 'Title', 'Crafting', [0, -50], [WIN_W - 200, 70], 44, anchor=TOP),
    button(WINDOW + 'Close', [-50, -50], [70, 70], WINDOW + 'Close', 'AdminConvas.ActiveConvas', anchor=RIGHT_TOP,
           sprite='close', color=(1, 1, 1, 1), extra=[{'type': 'AdminConvas', 'convas': WINDOW}]),
    *tabs, craft_tab, build_tab,
], active=False)

# ---------------------------------------------------------------- HUD button
# On the bottom row, right of the bag button (505 from the centre): the hand
# slots, the unlock button and the bag make that row, and on a 4:3 screen
# (1440 canvas units wide) the row ends 720 from the centre.
HUD_POS = [620, 72]
hud_button = button('CraftButton', HUD_POS, [90, 90], 'CraftButton', 'AdminConvas.ActiveConvas', anchor=[0.5, 0],
                    sprite='icon_craft', color=(0.85, 0.7, 0.45, 1),
                    extra=[{'type': 'AdminConvas', 'convas': WINDOW}])

# ---------------------------------------------------------------- managers
SPRITES = [it['sprite'] for it in ITEMS]


def panel_fields(prefix, first_entry):
    return {'inv': 'Gameplay', 'selectItem': first_entry, 'craftPanel': prefix + 'Detail',
            'icon': prefix + 'Icon', 'icon_count': prefix + 'IconCount',
            'needSlots': ['%sNeed%d' % (prefix, k) for k in range(CELLS)], 'name_item': prefix + 'Name',
            'disription': prefix + 'Description', 'timer_sec': prefix + 'TimerText', 'timer': prefix + 'Timer',
            'buttonCraft': prefix + 'Do', 'sprites_items': SPRITES}


managers = obj(MANAGER, [
    dict({'type': 'CraftSystem'}, **panel_fields('Craft', entry_id('Craft', 0)), tabs=['CraftTab', 'BuildTab']),
    dict({'type': 'BuildSystem'}, **panel_fields('Build', None)),
])
del managers['components'][1]['selectItem']  # none until the player chooses

canvas = obj('CraftingCanvas', [{'type': 'Canvas'}, STRETCH], [hud_button, window])

dump('crafting.json', {'objects': [managers, canvas]})
