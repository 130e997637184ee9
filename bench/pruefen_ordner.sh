#!/usr/bin/env bash
# Times kadrona-pruefen over a folder of 200 camera-size JPEGs (6000x4000, built once from the
# real portraits, some out of focus, some with RAW partners), measuring every shot (no store), and
# breaks one image down by stage.
#   bench/pruefen_ordner.sh [FOLDER]        (default /tmp/kadrona_bench_200; run from the checkout)
set -euo pipefail
ORDNER=${1:-/tmp/kadrona_bench_200}
BUILD=${BUILD:-build/release}
cmake --build "$BUILD" --target kadrona-pruefen bench_pruefen_stufen >/dev/null
if [ ! -f "$ORDNER/DSC_0200.JPG" ]; then
  echo "building $ORDNER ..."
  "$BUILD/bench/bench_pruefen_stufen" --ordner-bauen "$ORDNER" 200
fi
N=$(ls "$ORDNER"/*.JPG | wc -l)
echo "machine: $(nproc) processors, load average $(cut -d' ' -f1-3 /proc/loadavg)"
OUT=$(mktemp)
ZEIT=$(mktemp)
/usr/bin/time -f "%e %U %S" -o "$ZEIT" "$BUILD/src/tools/kadrona-pruefen" "$ORDNER" --json --ohne-speicher >"$OUT"
read -r WAND USER SYS <"$ZEIT"
python3 - "$OUT" "$N" "$WAND" "$USER" "$SYS" <<'PY'
import json, sys
daten = json.load(open(sys.argv[1])); n = int(sys.argv[2])
wand, user, sys_ = map(float, sys.argv[3:6])
a = daten["aufnahmen"]
print(f"kadrona-pruefen --json, default threads: {n} images in {wand:.1f} s wall = {n / wand:.2f} images/s; "
      f"CPU {user + sys_:.1f} s = {(user + sys_) / n * 1000:.0f} ms per image")
print(f"  {sum(x['aussortieren'] for x in a)} rejects, {sum(x['gesichter'] > 0 for x in a)} with faces, "
      f"{sum(bool(x['fehler']) for x in a)} not assessable, median {daten['median']:.0f}")
PY
rm -f "$OUT" "$ZEIT"
STUFEN=$(mktemp)
KADRONA_BENCH_ORDNER="$ORDNER" "$BUILD/bench/bench_pruefen_stufen" --benchmark_min_time=1 \
  --benchmark_format=json --benchmark_out="$STUFEN" --benchmark_out_format=json >/dev/null
python3 - "$STUFEN" <<'PY'
import json, sys
b = {x["name"].split("/")[0]: x for x in json.load(open(sys.argv[1]))["benchmarks"]}
stufen = [("read", "BM_1_lesen"), ("decode", "BM_2_dekodieren"), ("orientation", "BM_3_orientierung"),
          ("resize", "BM_4_verkleinern"), ("Laplacian+exposure", "BM_5_laplace"),
          ("face detection", "BM_6_gesichter"), ("eye detection", "BM_7_augen")]
cpu = {k: b[v]["cpu_time"] for k, v in stufen}
summe = sum(cpu.values())
print("stage shares (process CPU per image, mean over the sample):")
for k, _ in stufen:
    print(f"  {k:20s} {cpu[k]:8.1f} ms  {100 * cpu[k] / summe:5.1f} %")
rest = summe - cpu["decode"] - cpu["face detection"]
print(f"  sum of stages {summe:.1f} ms; whole bild_messen {b['BM_8_bild_messen']['cpu_time']:.1f} ms")
print(f"  everything but decoding and face detection: {100 * rest / summe:.1f} %")
messen = b["BM_8_bild_messen"]["cpu_time"]
je = b["BM_9_serien_je_aufnahme"]["cpu_time"]
gruppen = b["BM_10_serien_200"]["cpu_time"] / 1000.0
print(f"series: hash, eye sharpness and time {je:.2f} ms per image; grouping 200 shots {gruppen:.2f} ms;"
      f" together {100 * (200 * je + gruppen) / (200 * messen):.2f} % of measuring 200 images")
PY
rm -f "$STUFEN"
