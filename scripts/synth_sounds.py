#!/usr/bin/env python3
"""Synthesises every sound of the game into data/sounds/<name>.wav: mono,
16-bit, 22050 Hz. Noise bursts shaped by envelopes and filters make the
steps, hits and splashes; pitched tones make the clicks and chimes; the
ambience loops are filtered noise (wind) and modulated high tones (insects),
cross-faded end into start so that they loop without a click.

Seeded, so the same files come out every time. Nothing is listened to here:
each sound's peak, loudness and length are checked by numbers, and the run
fails if one is out of bounds.
"""
import math
import os
import random
import struct
import sys
import wave

RATE = 22050
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "sounds")
rng = random.Random(13)


def n(seconds):
    return int(seconds * RATE)


def noise(count):
    return [rng.uniform(-1.0, 1.0) for _ in range(count)]


def lowpass(x, cutoff):
    """One-pole low-pass; cutoff in Hz (a number or a list per sample)."""
    y, out = 0.0, []
    for i, v in enumerate(x):
        c = cutoff[i] if isinstance(cutoff, list) else cutoff
        a = 1.0 - math.exp(-2.0 * math.pi * c / RATE)
        y += a * (v - y)
        out.append(y)
    return out


def highpass(x, cutoff):
    low = lowpass(x, cutoff)
    return [a - b for a, b in zip(x, low)]


def bandpass(x, low, high):
    return lowpass(highpass(x, low), high)


def env(count, attack, decay, curve=3.0):
    """Rises over attack seconds, then falls to nothing by the end."""
    a = max(1, n(attack))
    out = []
    for i in range(count):
        if i < a:
            out.append(i / a)
        else:
            t = (i - a) / max(1, count - a)
            out.append((1.0 - t) ** curve)
    return out


def tone(count, freq, phase=0.0):
    """A sine whose frequency may glide (a list per sample)."""
    out, p = [], phase
    for i in range(count):
        f = freq[i] if isinstance(freq, list) else freq
        p += 2.0 * math.pi * f / RATE
        out.append(math.sin(p))
    return out


def glide(count, start, end):
    return [start + (end - start) * i / max(1, count - 1) for i in range(count)]


def mul(a, b):
    return [x * y for x, y in zip(a, b)]


def mix(*parts):
    length = max(len(p) for p, _ in parts)
    out = [0.0] * length
    for p, gain in parts:
        for i, v in enumerate(p):
            out[i] += v * gain
    return out


def delay(x, seconds, total=None):
    pad = [0.0] * n(seconds)
    out = pad + x
    if total is not None:
        out = (out + [0.0] * n(total))[: n(total)]
    return out


def normalise(x, peak):
    top = max(abs(v) for v in x) or 1.0
    return [v * peak / top for v in x]


def fade_edges(x, seconds=0.004):
    """No click where a one-shot starts or stops."""
    k = min(n(seconds), len(x) // 2)
    x = list(x)
    for i in range(k):
        g = i / k
        x[i] *= g
        x[-1 - i] *= g
    return x


def seamless(x, fade):
    """A loop of len(x) - fade samples whose end runs into its start."""
    f = n(fade)
    body = x[: len(x) - f]
    tail = x[len(x) - f:]
    for i in range(f):
        g = i / f
        body[i] = body[i] * g + tail[i] * (1.0 - g)
    return body


# --- the sounds -------------------------------------------------------------

def step(bright, length=0.09):
    c = n(length)
    body = lowpass(noise(c), bright)
    return fade_edges(mul(body, env(c, 0.004, 0, 4.0)))


def step_soil():
    return normalise(step(900), 0.55)


def step_grass():
    # A dry swish: brighter noise with a slower rise, like blades brushing.
    c = n(0.14)
    swish = bandpass(noise(c), 1800, 6000)
    return normalise(fade_edges(mul(swish, env(c, 0.03, 0, 2.0))), 0.45)


def jump():
    c = n(0.16)
    push = mul(lowpass(noise(c), 700), env(c, 0.01, 0, 3.0))
    whoosh = mul(bandpass(noise(c), 600, 2500), env(c, 0.06, 0, 2.0))
    return normalise(fade_edges(mix((push, 0.8), (whoosh, 0.4))), 0.6)


def land():
    c = n(0.18)
    thud = mul(lowpass(noise(c), 300), env(c, 0.003, 0, 5.0))
    bump = mul(tone(c, glide(c, 120, 60)), env(c, 0.002, 0, 6.0))
    return normalise(fade_edges(mix((thud, 0.9), (bump, 0.6))), 0.75)


def swing():
    c = n(0.22)
    cutoff = [400 + 3000 * math.sin(math.pi * i / c) for i in range(c)]
    swoosh = lowpass(noise(c), cutoff)
    shape = [math.sin(math.pi * i / c) ** 2 for i in range(c)]
    return normalise(fade_edges(mul(swoosh, shape)), 0.5)


def hit(low, high, ring, length, ring_freq=0.0):
    c = n(length)
    crack = mul(bandpass(noise(c), low, high), env(c, 0.001, 0, 6.0))
    parts = [(crack, 1.0)]
    if ring_freq:
        parts.append((mul(tone(c, ring_freq), env(c, 0.001, 0, ring)), 0.5))
    return fade_edges(mix(*parts))


def hit_grass():
    return normalise(hit(1500, 7000, 4, 0.12), 0.6)


def hit_soft():
    return normalise(hit(150, 900, 4, 0.14, 90), 0.65)


def hit_wood():
    return normalise(hit(500, 3000, 5, 0.16, 420), 0.75)


def hit_stone():
    return normalise(mix((hit(2000, 9000, 3, 0.2, 1650), 1.0), (hit(900, 3000, 3, 0.2, 2630), 0.3)), 0.75)


def node_fall():
    c = n(0.6)
    rustle = mul(bandpass(noise(c), 800, 4000), [math.sin(math.pi * i / c) for i in range(c)])
    thud = delay(mul(lowpass(noise(n(0.25)), 250), env(n(0.25), 0.003, 0, 5.0)), 0.4, 0.65)
    return normalise(fade_edges(mix((rustle, 0.35), (thud, 1.0))), 0.8)


def pluck(freq, length, decay=5.0):
    c = n(length)
    over = [f * 2.01 for f in freq] if isinstance(freq, list) else freq * 2.01
    return mul(mix((tone(c, freq), 1.0), (tone(c, over), 0.25)), env(c, 0.003, 0, decay))


def take():
    c = n(0.12)
    return normalise(fade_edges(pluck(glide(c, 660, 990), 0.12)), 0.5)


def sell():
    # A soft coin chime: two bell notes, a fifth apart.
    first = pluck(1320, 0.5, 4.0)
    second = delay(pluck(1980, 0.45, 4.0), 0.08, 0.55)
    return normalise(fade_edges(mix((first, 0.6), (second, 0.5))), 0.55)


def eat():
    # Bites: three short crunches.
    out = [0.0] * n(0.42)
    for k, at in enumerate((0.0, 0.14, 0.28)):
        c = n(0.09)
        crunch = mul(bandpass(noise(c), 700, 5000), env(c, 0.002, 0, 3.0))
        out = mix((out, 1.0), (delay(crunch, at, 0.42), 1.0 - 0.15 * k))
    return normalise(fade_edges(out), 0.6)


def drink():
    # A gulp: a falling bubble tone under a little wet noise.
    c = n(0.3)
    bubble = mul(tone(c, glide(c, 420, 180)), env(c, 0.02, 0, 2.5))
    wet = mul(lowpass(noise(c), 1200), env(c, 0.01, 0, 3.0))
    return normalise(fade_edges(mix((bubble, 1.0), (wet, 0.2))), 0.6)


def hands_full():
    # Two low buzzes: no.
    c = n(0.09)
    buzz = [math.copysign(1.0, v) * 0.6 for v in tone(c, 180)]
    buzz = mul(lowpass(buzz, 1500), env(c, 0.005, 0, 1.5))
    return normalise(fade_edges(mix((buzz, 1.0), (delay(buzz, 0.13), 1.0))), 0.5)


def craft_done():
    notes = [(784, 0.0), (988, 0.09), (1175, 0.18)]
    out = [0.0] * n(0.6)
    for f, at in notes:
        out = mix((out, 1.0), (delay(pluck(f, 0.4, 4.0), at, 0.6), 0.5))
    return normalise(fade_edges(out), 0.55)


def box_open():
    c = n(0.35)
    creak = mul(tone(c, [300 + 60 * math.sin(i / 300.0) for i in range(c)]), env(c, 0.05, 0, 1.5))
    creak = bandpass([math.copysign(1.0, v) for v in creak], 200, 2000)
    pop = delay(hit(400, 2500, 5, 0.1, 350), 0.25, 0.35)
    return normalise(fade_edges(mix((creak, 0.4), (pop, 1.0))), 0.6)


def door(rising):
    c = n(0.45)
    f = glide(c, 180, 260) if rising else glide(c, 260, 170)
    creak = bandpass([math.copysign(1.0, v) for v in tone(c, f)], 200, 1800)
    creak = mul(creak, env(c, 0.05, 0, 1.2))
    parts = [(creak, 0.35)]
    if not rising:
        parts.append((delay(mul(lowpass(noise(n(0.15)), 400), env(n(0.15), 0.002, 0, 5.0)), 0.38, 0.55), 1.0))
    return normalise(fade_edges(mix(*parts)), 0.6)


def splash():
    c = n(0.5)
    body = mul(bandpass(noise(c), 300, 5000), env(c, 0.005, 0, 2.5))
    plop = mul(tone(c, glide(c, 500, 150)), env(c, 0.002, 0, 8.0))
    return normalise(fade_edges(mix((body, 1.0), (plop, 0.5))), 0.7)


def swim():
    c = n(0.3)
    stroke = mul(bandpass(noise(c), 250, 1800), [math.sin(math.pi * i / c) ** 1.5 for i in range(c)])
    return normalise(fade_edges(stroke), 0.45)


def water_loop():
    # Lapping water: low noise swelling in slow waves, with a few drips.
    total = n(3.0) + n(0.3)
    base = bandpass(noise(total), 150, 900)
    swell = [0.6 + 0.4 * math.sin(2 * math.pi * i / n(1.5)) for i in range(total)]
    out = mul(base, swell)
    for at in (0.4, 1.3, 2.2):
        c = n(0.08)
        drip = mul(tone(c, glide(c, 900, 1400)), env(c, 0.002, 0, 5.0))
        out = mix((out, 1.0), (delay(drip, at, total / RATE), 0.35))
    return normalise(seamless(out, 0.3), 0.35)


def ladder():
    return normalise(hit(400, 2500, 6, 0.1, 520), 0.55)


def thorn():
    c = n(0.25)
    prick = mul(tone(c, glide(c, 2400, 1800)), env(c, 0.001, 0, 6.0))
    scratch = mul(bandpass(noise(c), 3000, 9000), env(c, 0.002, 0, 4.0))
    return normalise(fade_edges(mix((prick, 0.6), (scratch, 0.5))), 0.7)


def hurt():
    c = n(0.3)
    grunt = mul(lowpass([math.copysign(1.0, v) for v in tone(c, glide(c, 260, 160))], 1200), env(c, 0.01, 0, 2.0))
    thump = mul(lowpass(noise(c), 300), env(c, 0.002, 0, 6.0))
    return normalise(fade_edges(mix((grunt, 0.5), (thump, 0.8))), 0.7)


def death():
    c = n(1.0)
    fall = mul(tone(c, glide(c, 330, 90)), env(c, 0.02, 0, 1.5))
    low = mul(lowpass(noise(c), 200), env(c, 0.01, 0, 2.0))
    return normalise(fade_edges(mix((fall, 0.7), (low, 0.5))), 0.7)


def click():
    c = n(0.03)
    return normalise(fade_edges(mul(tone(c, 1800), env(c, 0.001, 0, 8.0)), 0.001), 0.45)


def panel(rising):
    c = n(0.12)
    f = glide(c, 500, 800) if rising else glide(c, 800, 500)
    return normalise(fade_edges(mul(tone(c, f), env(c, 0.005, 0, 2.0))), 0.4)


def enemy_step():
    # Many small feet: a quick double tick, drier than the player's step.
    c = n(0.05)
    tick = mul(bandpass(noise(c), 1200, 5000), env(c, 0.002, 0, 5.0))
    return normalise(fade_edges(mix((tick, 1.0), (delay(tick, 0.035), 0.7))), 0.45)


def bite():
    # A short crunch with a snap of the jaws in front.
    c = n(0.16)
    snap = mul(bandpass(noise(n(0.02)), 2000, 8000), env(n(0.02), 0.001, 0, 4.0))
    crunch = mul(bandpass(noise(c), 500, 4000), env(c, 0.003, 0, 3.0))
    return normalise(fade_edges(mix((snap, 1.0), (delay(crunch, 0.015), 0.8))), 0.75)


def enemy_hurt():
    c = n(0.18)
    chirp = mul(tone(c, glide(c, 1400, 700)), env(c, 0.003, 0, 3.0))
    return normalise(fade_edges(mix((chirp, 0.7), (hit(800, 4000, 5, 0.18), 0.5))), 0.6)


def enemy_death():
    c = n(0.6)
    chirp = mul(tone(c, glide(c, 1200, 250)), env(c, 0.01, 0, 1.8))
    thud = delay(mul(lowpass(noise(n(0.2)), 300), env(n(0.2), 0.003, 0, 5.0)), 0.4, 0.6)
    return normalise(fade_edges(mix((chirp, 0.5), (thud, 0.8))), 0.65)


def spider_hiss():
    c = n(0.6)
    hiss = mul(highpass(noise(c), 3500), env(c, 0.08, 0, 1.5))
    return normalise(fade_edges(hiss), 0.5)


def ambience_wind():
    # Wind in the grass: noise through a low-pass whose cutoff breathes slowly.
    total = n(6.0) + n(0.5)
    cutoff = [350 + 250 * math.sin(2 * math.pi * i / n(3.25)) + 120 * math.sin(2 * math.pi * i / n(1.1)) for i in range(total)]
    gust = lowpass(lowpass(noise(total), cutoff), 1200)
    level = [0.75 + 0.25 * math.sin(2 * math.pi * i / n(3.25) + 1.0) for i in range(total)]
    return normalise(seamless(mul(gust, level), 0.5), 0.3)


def ambience_insects():
    # Crickets: a high tone pulsed in chirps, two of them out of step.
    total = n(4.0) + n(0.4)
    out = [0.0] * total
    for freq, rate, offset, gain in ((4200, 3.1, 0.0, 1.0), (4700, 2.3, 0.21, 0.7)):
        t = tone(total, freq)
        pulse = []
        for i in range(total):
            s = (i / RATE * rate + offset) % 1.0
            # Each chirp is a burst of quick pulses.
            inner = 0.5 + 0.5 * math.sin(2 * math.pi * 45 * i / RATE)
            pulse.append((math.sin(math.pi * s / 0.3) if s < 0.3 else 0.0) * inner)
        out = mix((out, 1.0), (mul(t, pulse), gain))
    hum = mul(bandpass(noise(total), 2500, 6000), [0.15] * total)
    return normalise(seamless(mix((out, 1.0), (hum, 1.0)), 0.4), 0.2)


SOUNDS = {
    "step_soil": step_soil, "step_grass": step_grass, "jump": jump, "land": land,
    "swing": swing, "hit_grass": hit_grass, "hit_soft": hit_soft, "hit_wood": hit_wood,
    "hit_stone": hit_stone, "node_fall": node_fall,
    "take": take, "sell": sell, "eat": eat, "drink": drink, "hands_full": hands_full,
    "craft_done": craft_done, "box_open": box_open,
    "door_open": lambda: door(True), "door_close": lambda: door(False), "splash": splash,
    "swim": swim, "water_loop": water_loop, "ladder": ladder, "thorn": thorn, "hurt": hurt,
    "death": death,
    "click": click, "panel_open": lambda: panel(True), "panel_close": lambda: panel(False),
    "enemy_step": enemy_step, "bite": bite, "enemy_hurt": enemy_hurt, "enemy_death": enemy_death,
    "spider_hiss": spider_hiss,
    "ambience_wind": ambience_wind, "ambience_insects": ambience_insects,
}
LOOPS = {"water_loop", "ambience_wind", "ambience_insects"}


def write(name, samples):
    pcm = b"".join(struct.pack("<h", int(round(max(-1.0, min(1.0, v)) * 32767))) for v in samples)
    with wave.open(os.path.join(OUT, name + ".wav"), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm)
    return len(pcm) + 44


def check(name, x):
    """The numbers that stand in for listening."""
    problems = []
    peak = max(abs(v) for v in x)
    rms = math.sqrt(sum(v * v for v in x) / len(x))
    seconds = len(x) / RATE
    if peak > 0.95:
        problems.append("clips (peak %.2f)" % peak)
    if rms < 0.02:
        problems.append("too quiet (RMS %.3f)" % rms)
    if name in LOOPS:
        if not 1.0 <= seconds <= 8.0:
            problems.append("loop of %.2f s" % seconds)
        # The seam: the jump from the last sample to the first is no bigger
        # than the sound's own steps.
        steps = sorted(abs(x[i + 1] - x[i]) for i in range(len(x) - 1))
        if abs(x[0] - x[-1]) > 2.0 * steps[int(len(steps) * 0.99)]:
            problems.append("clicks at the loop (%.3f)" % abs(x[0] - x[-1]))
    else:
        if not 0.02 <= seconds <= 1.2:
            problems.append("%.2f s long" % seconds)
        if abs(x[0]) > 0.01 or abs(x[-1]) > 0.01:
            problems.append("starts or ends with a click")
    return peak, rms, seconds, problems


def main():
    os.makedirs(OUT, exist_ok=True)
    total, failed = 0, False
    for name, make in SOUNDS.items():
        x = make()
        peak, rms, seconds, problems = check(name, x)
        total += write(name, x)
        print("%-18s %5.2f s  peak %.2f  RMS %.3f%s" % (name, seconds, peak, rms,
                                                    "  " + "; ".join(problems) if problems else ""))
        failed |= bool(problems)
    print("%d sounds, %.0f KB" % (len(SOUNDS), total / 1024))
    if total > 2 * 1024 * 1024:
        print("more than 2 MB of sound")
        failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
