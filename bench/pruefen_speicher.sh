#!/usr/bin/env bash
# Times kadrona-pruefen with the measurement store over the 200-shot folder of pruefen_ordner.sh:
# a first check without the store and one with an empty store (what the store adds; two of each,
# alternating), a second check (everything stored), a check after moving the rejects, and the
# store's size. The folder is left as it was (the move is undone).
#   bench/pruefen_speicher.sh [FOLDER]      (default /tmp/kadrona_bench_200; run from the checkout)
set -euo pipefail
ORDNER=${1:-/tmp/kadrona_bench_200}
BUILD=${BUILD:-build/release}
TOOL="$BUILD/src/tools/kadrona-pruefen"
cmake --build "$BUILD" --target kadrona-pruefen bench_pruefen_stufen >/dev/null
if [ ! -f "$ORDNER/DSC_0200.JPG" ]; then
  echo "building $ORDNER ..."
  "$BUILD/bench/bench_pruefen_stufen" --ordner-bauen "$ORDNER" 200
fi
if [ -n "$(ls "$ORDNER/aussortiert"/_protokoll_*.json 2>/dev/null)" ]; then
  echo "$ORDNER/aussortiert holds a log: undo it first ($TOOL $ORDNER --zuruecknehmen)" >&2
  exit 1
fi
ARBEIT=$(mktemp -d)
ZEITEN="$ARBEIT/zeiten"
echo "machine: $(nproc) processors, load average $(cut -d' ' -f1-3 /proc/loadavg)"

# One timed run: label, then the tool's arguments; its JSON goes to $ARBEIT/<label>.json.
lauf() {
  local name=$1
  shift
  /usr/bin/time -f "$name %e %U %S" -a -o "$ZEITEN" "$TOOL" "$ORDNER" --json "$@" >"$ARBEIT/$name.json"
}

lauf ohne_1 --ohne-speicher
lauf erster_1 --daten "$ARBEIT/daten_1"
lauf ohne_2 --ohne-speicher
lauf erster_2 --daten "$ARBEIT/daten_2"
lauf zweiter --daten "$ARBEIT/daten_2"
lauf aussortieren --daten "$ARBEIT/daten_2" --aussortieren
lauf nach_verschieben --daten "$ARBEIT/daten_2"
"$TOOL" "$ORDNER" --zuruecknehmen >/dev/null
lauf nach_zuruecknehmen --daten "$ARBEIT/daten_2"

python3 - "$ARBEIT" <<'PY'
import json, os, sys
arbeit = sys.argv[1]
zeiten = {}
for zeile in open(os.path.join(arbeit, "zeiten")):
    teile = zeile.split()
    if len(teile) == 4:
        zeiten[teile[0]] = (float(teile[1]), float(teile[2]) + float(teile[3]))
def j(name):
    return json.load(open(os.path.join(arbeit, name + ".json")))
def mittel(*namen):
    return tuple(sum(zeiten[n][i] for n in namen) / len(namen) for i in range(2))
ohne, erster = mittel("ohne_1", "ohne_2"), mittel("erster_1", "erster_2")
print(f"{'run':34s} {'wall s':>8s} {'CPU s':>8s}")
for name in ["ohne_1", "erster_1", "ohne_2", "erster_2", "zweiter", "aussortieren",
             "nach_verschieben", "nach_zuruecknehmen"]:
    print(f"{name:34s} {zeiten[name][0]:8.2f} {zeiten[name][1]:8.2f}")
print(f"store added to a first check:       wall {100 * (erster[0] / ohne[0] - 1):+.1f} %, "
      f"CPU {100 * (erster[1] / ohne[1] - 1):+.1f} %  (goal <= 3 %)")
for name, ziel in [("zweiter", 5), ("nach_verschieben", 10), ("nach_zuruecknehmen", 5)]:
    print(f"{name + ' / first check:':35s} wall {100 * zeiten[name][0] / erster[0]:.1f} %, "
          f"CPU {100 * zeiten[name][1] / erster[1]:.1f} %  (goal <= {ziel} %)")
a, z, n, r = j("erster_2"), j("zweiter"), j("nach_verschieben"), j("nach_zuruecknehmen")
raus = {x["datei"] for x in a["aufnahmen"] if x["aussortieren"]}
neu = [x["datei"] for x in n["aufnahmen"] if x["aussortieren"]]
print(f"first check: {len(a['aufnahmen'])} shots, {len(raus)} rejects, median {a['median']:.2f}; "
      f"second: {sum(x['aus_speicher'] for x in z['aufnahmen'])} from the store")
print(f"after moving: {len(n['aufnahmen'])} shots, {len(neu)} newly marked, median {n['median']:.2f}, "
      f"{sum(x['aus_speicher'] for x in n['aufnahmen'])} from the store")
gleich = [x["aussortieren"] for x in r["aufnahmen"]] == [x["aussortieren"] for x in a["aufnahmen"]]
print(f"after undoing: {len(r['aufnahmen'])} shots, verdicts {'as' if gleich else 'NOT as'} in the first check")
groesse = sum(os.path.getsize(os.path.join(arbeit, "daten_2", f))
              for f in os.listdir(os.path.join(arbeit, "daten_2")))
print(f"store after 200 shots: {groesse} bytes (with -wal/-shm if any)")
PY
rm -rf "$ARBEIT"
