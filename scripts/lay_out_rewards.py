#!/usr/bin/env python3
"""Writes data/scenes/rewards.json: the reward screens of scene 1. The
managers of the daily gifts, the random gift, the postbox and the shop; the
random gift's spot in the meadow; and their interface: the reward buttons on
the HUD, the daily gift popup with its four cards, the postbox window with
its list entry template, and the shop window with its tabs, panels and
offers. The offers are the BUNDLES table below.

Run it again after a change; the JSON is committed. The pictures come from
draw_reward_sprites.py."""
import os, sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ui_json import C, INK, LIGHT, STRETCH, button, image, label, obj, rt, text, video_loading  # noqa: E402
from lay_out_core_loop import ITEMS, dump, template_id  # noqa: E402

TOP = [0.5, 1]
RIGHT_TOP = [1, 1]
LEFT_TOP = [0, 1]

PANEL = (0.1, 0.08, 0.06, 1)
CARD = (0.22, 0.17, 0.12, 1)
GOLD = (1, 0.85, 0.45, 1)

# The windows are modal layers: in front of the HUD (0), the inventory (10)
# and the tutorial's banners (20), behind the message panels (30), so that
# "Not enough coins" or "no free slot" shows over the window that caused it.
LAYER_WINDOWS = 25
BACKDROP = [0, 0, 0, 0.55]


def coins_label(name):
    """The player's coins, in a window's top left corner."""
    return obj(name, [rt(LEFT_TOP, [190, -50], [300, 60]), text('', 30, GOLD, 0),
                      {'type': 'CoinsLabel'}])


def window(name, size, title, close_call, close_target, children):
    """A modal window: the panel, its title and a close control at its top right."""
    kids = [label(name + 'Title', title, [0, -50], [size[0] - 200, 70], 44, anchor=TOP),
            button(name + 'Close', [-50, -50], [70, 70], close_target, close_call, anchor=RIGHT_TOP,
                   sprite='close', color=(1, 1, 1, 1))]
    return obj(name, [rt(C, [0, 0], size), image(PANEL),
                      {'type': 'Canvas', 'modal': True, 'sortOrder': LAYER_WINDOWS, 'backdrop': BACKDROP}],
               kids + children, active=False)


MANAGER = 'Rewards'

# ---------------------------------------------------------------- HUD buttons
# A column at the right edge, 190..266 canvas units in from it, clear of the
# syringe counter, the settings gear and the x2 button beside the edge and of
# the action button further in. It leaves out the heights of the tutorial's
# banners (200..300 from the top); the warnings (386..452 from the top) and,
# on a 4:3 screen, the message panels stop short of it (290 and 270 in). The top
# centre stays clear for the banner strip on every screen from 4:3 to 21:9.
# RewardsContentTest checks all of it on every screen shape.
HUD_X = -228
HUD_SIZE = [76, 76]


def hud_y(top):
    return -(top + HUD_SIZE[1] / 2)


hud_buttons = obj('RewardHudButtons', [STRETCH], [
    button('DailyGiftButton', [HUD_X, hud_y(121)], HUD_SIZE, MANAGER, 'DailyLoginBonus.button_activate',
           anchor=RIGHT_TOP, sprite='gift', color=(1, 1, 1, 1)),
    button('ShopButton', [HUD_X, hud_y(425)], HUD_SIZE, 'ShopController', 'ShopController.OpenPanel', arg=0,
           anchor=RIGHT_TOP, sprite='shop', color=(1, 1, 1, 1)),
    # Shown by the postbox while a delivery waits.
    button('PostboxButton', [HUD_X, hud_y(525)], HUD_SIZE, MANAGER, 'PostboxController.Open',
           anchor=RIGHT_TOP, sprite='postbox', color=(1, 1, 1, 1), active=False),
], active=False)

random_gift_button = button(
    'RandomGiftButton', [HUD_X, hud_y(625)], HUD_SIZE, MANAGER, 'RandomGift.but_gift', anchor=RIGHT_TOP,
    sprite='surprise', color=(1, 1, 1, 1), active=False,
    extra=[{'type': 'VideoButton', 'loading': 'RandomGiftLoading', 'dim': True}],
    children=[obj('RandomGiftLoading', [rt([0.5, 0], [0, 14], [80, 28]), image((0.62, 0.62, 0.62, 1), raycast=False),
                                        text('Loading', 18, INK)], active=False)])

# ---------------------------------------------------------------- daily gifts
GIFTS = [('1 coin', 'coin'), ('5 coins', 'coin'), ('10 coins', 'coin'), ('1 syringe', 'syringe')]
CARD_W, CARD_H, CARD_GAP = 220, 290, 30


def gift_card(j, caption, sprite):
    x = (j - 1.5) * (CARD_W + CARD_GAP)
    name = 'GiftCard%d' % j
    # Children by position: 0 picture, 1 caption, 2 taken mark, 3 next mark.
    return obj(name, [rt(C, [x, 40], [CARD_W, CARD_H]), image(CARD, raycast=False)], [
        obj(name + 'Picture', [rt(C, [0, 40], [120, 120]), image((1, 1, 1, 1), sprite, False)]),
        label(name + 'Caption', caption, [0, -70], [CARD_W - 20, 50], 34),
        obj(name + 'Taken', [rt(C, [0, 40], [120, 120]), image((1, 1, 1, 1), 'taken', False)], active=False),
        obj(name + 'Next', [rt([0.5, 0], [0, 22], [CARD_W - 40, 12]), image(GOLD, raycast=False)], active=False),
    ])


gift_popup = window('GiftPopup', [1100, 640], 'Daily gifts', 'DailyLoginBonus.button_activate', MANAGER, [
    coins_label('GiftCoins'),
    *[gift_card(j, c, s) for j, (c, s) in enumerate(GIFTS)],
    button('FreeGiftButton', [0, 70], [420, 90], MANAGER, 'DailyLoginBonus.button_getGift', 'Take your gift',
           anchor=[0.5, 0], active=False),
    button('VideoGiftButton', [0, 70], [420, 90], MANAGER, 'DailyLoginBonus.button_getGiftReward',
           'Watch a video for it', anchor=[0.5, 0], active=False,
           extra=[{'type': 'VideoButton', 'loading': 'VideoGiftLoading', 'dim': True}],
           children=[video_loading('VideoGiftLoading')]),
    label('NoGiftText', "All of today's gifts are taken. Come back tomorrow!", [0, 70], [900, 70], 34,
          anchor=[0.5, 0], active=False),
    obj('GiftCountdown', [rt([0.5, 0], [0, 70], [420, 70])], [
        label('GiftCountdownCaption', 'Next gift in', [-80, 0], [240, 60], 34),
        label('GiftCountdownText', '05:0', [110, 0], [140, 60], 40, color=GOLD)], active=False),
])

# ---------------------------------------------------------------- postbox
ENTRY_H = 130
postbox_entry = obj('PostboxEntry', [rt([0.5, 1], [0, 0], [-20, ENTRY_H - 10], pivot=[0.5, 1], anchor_max=[0.5, 1]),
                                     image(CARD, raycast=False),
                                     {'type': 'PostboxElement', 'icon': 'PostboxEntryIcon', 'name': 'PostboxEntryName',
                                      'count_text': 'PostboxEntryCount'}], [
    obj('PostboxEntryIcon', [rt([0, 0.5], [70, 0], [96, 96]), image((1, 1, 1, 1), 'slot_empty', False)]),
    obj('PostboxEntryName', [rt([0, 0.5], [330, 0], [340, 60]), text('', 34, LIGHT, 0)]),
    obj('PostboxEntryCount', [rt([0, 0.5], [540, 0], [120, 60]), text('', 34, GOLD)]),
    button('PostboxEntryClaim', [-120, 0], [200, 80], 'PostboxEntry', 'PostboxElement.Claim', 'Claim',
           anchor=[1, 0.5]),
])
# The entry is as wide as the list; rt() above sets its width by the anchors.
postbox_entry['components'][0] = {'type': 'RectTransform', 'anchorMin': [0, 1], 'anchorMax': [1, 1],
                                  'pivot': [0.5, 1], 'anchoredPosition': [0, 0], 'sizeDelta': [-20, ENTRY_H - 10]}

# The grid's great-grandparent is the window: Grid < List < Frame < Window.
postbox_window = window('PostboxWindow', [900, 720], 'Postbox', 'PostboxController.Close', MANAGER, [
    obj('PostboxFrame', [rt(C, [0, -40], [820, 560])], [
        obj('PostboxList', [STRETCH, image((0.05, 0.04, 0.03, 1), raycast=True),
                            {'type': 'ScrollView', 'content': 'PostboxGrid', 'horizontal': False}], [
            obj('PostboxGrid', [{'type': 'RectTransform', 'anchorMin': [0, 1], 'anchorMax': [1, 1],
                                 'pivot': [0.5, 1], 'anchoredPosition': [0, -10], 'sizeDelta': [0, 0]}]),
        ]),
    ]),
])

# ---------------------------------------------------------------- shop
# Offers by panel: (name, [(item name, count), ...], syringes, price in coins).
# The daily gifts bring 16 coins and a syringe a day; a tool costs about a
# day's gifts, food and the syringe less.
BUNDLES = [
    ('Tools', [
        ('Stone axe', [('Stone axe', 1)], 0, 10),
        ('Thorn pick', [('Thorn pick', 1)], 0, 25),
        ("Crafter's bundle", [('Fibre', 10), ('Twig', 10), ('Pebble chip', 5)], 0, 12),
    ]),
    ('Armour', [
        ('Acorn cap', [('Acorn cap', 1)], 0, 10),
        ('Beetle shell', [('Beetle shell', 1)], 0, 18),
        ('Leaf backpack', [('Leaf backpack', 1)], 0, 22),
    ]),
    ('Food & supplies', [
        ('Berry basket', [('Berry', 10)], 0, 6),
        ('Dew drops', [('Dew drop', 10)], 0, 5),
        ('Syringe', [], 1, 15),
        ('Survival pack', [('Honeydew', 5), ('Mushroom', 5)], 1, 25),
    ]),
]
ITEM_ID = {it['name']: i for i, it in enumerate(ITEMS)}
OFFER_W, OFFER_H = 250, 360


def contents(items, syringes):
    parts = ['%s x%d' % (name, n) for name, n in items]
    if syringes:
        parts.append('Syringe x%d' % syringes)
    return ', '.join(parts)


def offer(panel, k, n, title, items, syringes, price):
    name = 'ShopOffer%d_%d' % (panel, k)
    x = (k - (n - 1) / 2) * (OFFER_W + 20)
    first = items[0][0] if items else None
    sprite = ITEMS[ITEM_ID[first]]['sprite'] if first else 'syringe'
    return obj(name, [rt(C, [x, 0], [OFFER_W, OFFER_H]), image(CARD, raycast=False),
                      {'type': 'ShopOffer', 'items': [ITEM_ID[i] for i, _ in items],
                       'counts': [c for _, c in items], 'syringes': syringes, 'price': price}], [
        label(name + 'Title', title, [0, -35], [OFFER_W - 10, 50], 32, anchor=TOP),
        obj(name + 'Picture', [rt(C, [0, 60], [100, 100]), image((1, 1, 1, 1), sprite, False)]),
        label(name + 'Contents', contents(items, syringes), [0, -35], [OFFER_W - 20, 90], 24),
        button(name + 'Buy', [0, 55], [OFFER_W - 40, 70], name, 'ShopOffer.Buy', '%d coins' % price,
               anchor=[0.5, 0]),
    ])


TAB_W = 300
shop_tabs = [button('ShopTab%d' % i, [(i - (len(BUNDLES) - 1) / 2) * (TAB_W + 20), -130], [TAB_W, 70],
                    'ShopController', 'ShopController.OpenPanel', caption, anchor=TOP, arg=i, fs=30)
             for i, (caption, _) in enumerate(BUNDLES)]
shop_panels = [obj('ShopPanel%d' % i, [rt(C, [0, -70], [1160, 420])],
                   [offer(i, k, len(offers), *o) for k, o in enumerate(offers)], active=i == 0)
               for i, (_, offers) in enumerate(BUNDLES)]
shop_window = window('ShopWindow', [1240, 760], 'Shop', 'ShopController.ShopActive', 'ShopController', [
    coins_label('ShopCoins'),
    *shop_tabs, *shop_panels,
    label('ShopHint', 'What you buy arrives in the postbox.', [0, 40], [900, 50], 28, anchor=[0.5, 0]),
])

# ---------------------------------------------------------------- managers and world
# The random gift's spot: on the meadow's ground (its top is y = 0), a few
# steps ahead and left of where the player starts (0, 0.55, 5), clear of the
# stone axe's spot and the recycling tub.
GIFT_SPOT = [-1.2, 0, 8.5]
GIFT_LOOTS = ['Honeydew', 'Mushroom', 'Berry', 'Sap']

managers = obj(MANAGER, [
    {'type': 'DailyLoginBonus', 'gifts': ['GiftCard%d' % j for j in range(4)],
     'button_gift_free': 'FreeGiftButton', 'button_gift': 'VideoGiftButton', 'text_noGift': 'NoGiftText',
     'timer_text': 'GiftCountdownText', 'timerSystem': 'Managers', 'poput': 'GiftPopup'},
    {'type': 'RandomGift', 'gift': 'RandomGiftButton',
     'loots': [template_id(ITEM_ID[n]) for n in GIFT_LOOTS], 'spawnObj': 'GiftSpot'},
    {'type': 'PostboxController', 'element': 'PostboxEntry', 'grid': 'PostboxGrid',
     'postBoxButton': 'PostboxButton', 'entryHeight': ENTRY_H},
    {'type': 'RewardButtons', 'buttons': ['RewardHudButtons'], 'fromStep': 16},
])
shop_manager = obj('ShopController', [
    {'type': 'ShopController', 'panel': ['ShopPanel%d' % i for i in range(len(BUNDLES))], 'shop': 'ShopWindow'}])

canvas = obj('RewardsCanvas', [{'type': 'Canvas'}, STRETCH], [
    hud_buttons, random_gift_button, gift_popup, postbox_window, shop_window])

dump('rewards.json', {
    'objects': [managers, shop_manager, dict(obj('GiftSpot', []), position=GIFT_SPOT), canvas],
    'templates': [postbox_entry],
})
