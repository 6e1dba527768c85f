#!/usr/bin/env python3
"""Writes the pause menu of scene 1 (data/scenes/pause.json) and the title
screen of the boot scene (data/scenes/boot.json).

The menu and its controls list are modal layers of their own canvas; the
button that opens the menu sits on the HUD (lay_out_interface.py). Run it
again after a change; the JSON is committed. The pictures come from
draw_pause_sprites.py."""
import os, sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ui_json import BUTTON, C, INK, LIGHT, STRETCH, button, image, label, obj, rt, text  # noqa: E402
from lay_out_core_loop import dump  # noqa: E402

TOP = [0.5, 1]
RIGHT_TOP = [1, 1]
PANEL = (0.1, 0.08, 0.06, 1)
GOLD = (1, 0.85, 0.45, 1)
BACKDROP = [0, 0, 0, 0.6]

# In front of the HUD, its windows (25), the message panels (30) and the
# admin panel (35); behind the settings panel (40), which the menu opens over
# itself. The controls list stands in front of the menu it comes from.
LAYER_MENU = 38
LAYER_CONTROLS = 39
MANAGER = 'PauseMenu'


def layer(order):
    return {'type': 'Canvas', 'modal': True, 'sortOrder': order, 'backdrop': BACKDROP}


# ---------------------------------------------------------------- the menu
MENU_BUTTONS = [('PauseResume', 'Resume', MANAGER, 'PauseMenu.Resume'),
                ('PauseSettings', 'Settings', 'SettingsPanel', 'Settings.EnableSettings'),
                ('PauseControls', 'Controls', MANAGER, 'PauseMenu.OpenControls'),
                ('PauseQuit', 'Quit', MANAGER, 'PauseMenu.Quit')]
BUTTON_SIZE, BUTTON_PITCH = [460, 100], 125

menu = obj('PausePanel', [rt(C, [0, -30], [620, 760]), image(PANEL), layer(LAYER_MENU)], [
    label('PauseTitle', 'Paused', [0, -70], [520, 80], 60, anchor=TOP, color=GOLD),
    *[button(name, [0, 170 - k * BUTTON_PITCH], BUTTON_SIZE, target, call, caption, fs=40)
      for k, (name, caption, target, call) in enumerate(MENU_BUTTONS)],
    label('PauseSaved', 'Your progress is saved.', [0, 55], [520, 50], 28, anchor=[0.5, 0]),
], active=False)

# ---------------------------------------------------------------- controls
TOUCH = [('Joystick', 'walk; push it up into RUN to run'),
         ('Right half', 'drag to look around'),
         ('Big round buttons', 'jump, and sit beside it'),
         ('Action button', 'take, or swing what is in hand'),
         ('Hand slots', 'tap one to hold what is in it'),
         ('Bag', 'the inventory'),
         ('Gear', 'settings'),
         ('Pause, Back', 'this menu')]
KEYS = [('W A S D, arrows', 'walk'),
        ('Space', 'jump; swim up in water'),
        ('C', 'sit down, stand up'),
        ('E', 'take what is in view'),
        ('F', 'the action button'),
        ('G', 'hand over to a building site'),
        ('O  V  P', 'a loot box: open, video, pay'),
        ('Tab', 'the inventory'),
        ('1 ... 8', 'pick a hand slot'),
        ('Q', 'drop the item under the mouse'),
        ('Right button, L', 'look with the mouse'),
        ('Esc', 'back: close a panel, pause')]
ROW, COLUMN_W, KEY_W = 42, 620, 250


def column(name, caption, rows, x):
    kids = [label(name + 'Caption', caption, [x, 255], [COLUMN_W, 50], 36, color=GOLD)]
    for k, (what, does) in enumerate(rows):
        y = 200 - k * ROW
        kids.append(label('%s%dKey' % (name, k), what, [x - COLUMN_W / 2 + KEY_W / 2, y], [KEY_W, ROW - 6], 26,
                          color=GOLD, align=0))
        kids.append(label('%s%dDoes' % (name, k), does, [x + KEY_W / 2, y], [COLUMN_W - KEY_W, ROW - 6], 26,
                          align=0))
    return kids


controls = obj('ControlsPanel', [rt(C, [0, -30], [1380, 820]), image(PANEL), layer(LAYER_CONTROLS)], [
    label('ControlsTitle', 'Controls', [0, -60], [600, 70], 50, anchor=TOP),
    button('ControlsClose', [-50, -50], [70, 70], MANAGER, 'PauseMenu.CloseControls', anchor=RIGHT_TOP,
           sprite='close', color=(1, 1, 1, 1)),
    *column('Touch', 'Touch', TOUCH, -340),
    *column('Keys', 'Keyboard and mouse', KEYS, 340),
    button('ControlsBack', [0, 65], [300, 80], MANAGER, 'PauseMenu.CloseControls', 'Back', anchor=[0.5, 0]),
], active=False)

# The close buttons Escape and the back key press, for the panels that have
# one (the manager finds which is in front).
CLOSERS = ['SettingsClose', 'CraftingWindowClose', 'GiftPopupClose', 'PostboxWindowClose', 'ShopWindowClose',
           'NoSyringesPanelClose', 'FullHandsPanelClose', 'NoCoinsPanelClose', 'MessagePanelClose',
           'NoFreeSlotClose', 'BoxClose', 'InventoryClose']

dump('pause.json', {'objects': [
    obj(MANAGER, [{'type': 'PauseMenu', 'menu': 'PausePanel', 'controlsPanel': 'ControlsPanel',
                   'closers': CLOSERS}]),
    obj('PauseCanvas', [{'type': 'Canvas'}, STRETCH], [menu, controls]),
]})

# ---------------------------------------------------------------- the title
# Drawn on the first frame, while scene 1 is built behind it.
CREAM = (0.95, 0.9, 0.76, 1)
BROWN = (0.2, 0.12, 0.06, 1)
dump('boot.json', {'objects': [
    obj('Boot', [{'type': 'ChangeLevel'}]),
    obj('TitleCanvas', [{'type': 'Canvas'}, STRETCH], [
        obj('TitleBackdrop', [STRETCH, image(CREAM, raycast=False)], [
            obj('TitleAnt', [rt(C, [0, 200], [300, 300]), image((1, 1, 1, 1), 'title_ant', False)]),
            obj('Title', [rt(C, [0, 0], [1000, 140]), text('Formicary', 120, BROWN)]),
            obj('TitleSubtitle', [rt(C, [0, -110], [1200, 60]), text('A backyard, seen by an ant', 44, BROWN)]),
            obj('TitleLoading', [rt([0.5, 0], [0, 120], [600, 50]), text('Loading...', 34, (0.3, 0.2, 0.1, 1))]),
        ]),
    ]),
]})
