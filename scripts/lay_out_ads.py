#!/usr/bin/env python3
"""Writes data/scenes/ads.json: the object tagged "ADS" that lives through
every reload of scene 1, with the ad scripts, the interstitial's countdown
panel and the layer that draws the offline service's ads.

Run it again after a change; the JSON is committed."""
import os, sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ui_json import OUTLINE, STRETCH, obj, rt  # noqa: E402
from lay_out_core_loop import dump  # noqa: E402



# Counted seconds of play (from tutorial step 3, with one loaded) before the
# first interstitial: a few minutes of the game first, then one every 120.
FIRST_INTERSTITIAL = 180

# In front of the HUD (0) and the tutorial's banners (20), behind the message
# and modal panels, which hold the countdown back while they are up.
LAYER_COUNTDOWN = 25

# Top centre, under the stage progress and the tutorial's banners (down to
# 300 from the top): clear of the banner strip, of every control and of the
# columns of buttons at both edges, and still where the eye passes.
countdown_panel = obj('InterstitialPanel', [
    rt([0.5, 1], [0, -320], [330, 58], [0.5, 1]),
    {'type': 'Image', 'color': [0.1, 0.08, 0.06, 0.85], 'raycastTarget': False}], [
    obj('InterstitialFrame', [STRETCH], [
        obj('InterstitialTimerText', [STRETCH, {'type': 'Text', 'text': '', 'fontSize': 30,
                                                'color': [1, 1, 1, 1], 'alignment': 1}, OUTLINE])])],
    active=False)

ads = obj('ADS', [
    {'type': 'AntiReboot'},
    {'type': 'MyAppStart'},
    {'type': 'ShowRewardedVideoScript'},
    {'type': 'ShowInterstitialScript', 'sec': FIRST_INTERSTITIAL, 'timerText': 'InterstitialTimerText'},
], [
    obj('AdsCanvas', [{'type': 'Canvas', 'sortOrder': LAYER_COUNTDOWN}], [countdown_panel]),
    # Draws the offline service's full-screen ads in front of everything, and
    # its banner (728x90 at the top centre, kept free by the HUD).
    obj('AdOverlay', [{'type': 'AdOverlay', 'sortOrder': 100, 'bannerSortOrder': 60,
                       'picture': 'house_ad', 'bannerPicture': 'house_banner',
                       'title': 'Formicary', 'line': 'Build your colony'}]),
], tag='ADS')

dump('ads.json', {'objects': [ads]})
