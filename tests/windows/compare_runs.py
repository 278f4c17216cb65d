#!/usr/bin/env python3
"""compare_runs.py - the Windows build's run of the key script against the native build's, step by step.

Usage: compare_runs.py WINDOWS.json NATIVE.json   (each written by play.py)

Each run must show after every step what the game's rules make of it
(play.py wrote that down beside what it saw), and the two runs must show the
same: the mallets' slots and poses, whether each side's target stands normal
or hit, the score and the last key's code. Where a target stands is chance (the game picks it at
random), so a strike's slot may differ between the runs; it must be the slot
of that run's own target. Prints one line a step and exits non-zero on any
difference.
"""
import json
import sys


def signature(step):
    """What must agree between the two runs at a step."""
    shown = step["shown"]
    left, right = shown.get("left_mallet"), shown.get("right_mallet")
    strike = step["step"].startswith(("strike", "held strike"))
    score = shown.get("score")

    def hit_under(mallet, side):
        return [slot for slot, kind in shown.get(side + "_targets", []) if kind == "hit"] == (
            [mallet[0]] if mallet and mallet[1] == "striking" else [])
    out = {
        # A strike goes where that run's target stood, and its mallet stays there.
        "left_mallet": (left[1] if strike else left) if left else None,
        "right_mallet": (right[1] if strike else right) if right else None,
        "left_targets": sorted(kind for _, kind in shown.get("left_targets", [])),
        "right_targets": sorted(kind for _, kind in shown.get("right_targets", [])),
        "left_hit_under_mallet": hit_under(left, "left"),
        "right_hit_under_mallet": hit_under(right, "right"),
        # Points of strikes that were over before a shot caught them (tried again) do not count.
        "score": score - step.get("unseen", 0) if score is not None else None,
        "last_key": shown.get("last_key"),
    }
    if step["step"] == "first frame":  # the first tick may come before the shot or after it
        del out["left_targets"], out["right_targets"]
    return out


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    runs = []
    for path in argv[1:]:
        with open(path) as f:
            runs.append(json.load(f))
    windows, native = runs
    failures = 0
    if [s["step"] for s in windows] != [s["step"] for s in native]:
        print("FAIL  the runs took different steps: %s / %s"
              % ([s["step"] for s in windows], [s["step"] for s in native]))
        failures += 1
    for w, n in zip(windows, native):
        problems = []
        for label, step in (("windows", w), ("native", n)):
            if not step["ok"]:
                problems.append("%s shows what the rules do not make of it" % label)
        sw, sn = signature(w), signature(n)
        differing = [key for key in sw if sw[key] != sn[key]]
        if differing:
            problems.append("the runs differ in " + ", ".join("%s (%s / %s)" % (k, sw[k], sn[k]) for k in differing))
        print("%s  %-26s %s" % ("FAIL" if problems else "ok  ", w["step"], "; ".join(problems) or
                                "mallets %s / %s, score %s, last key %s"
                                % (sw["left_mallet"], sw["right_mallet"], sw["score"], sw["last_key"])))
        failures += bool(problems)
    print("runs %s: %d step%s differ" % ("match" if not failures else "differ", failures,
                                         "" if failures == 1 else "s"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
