#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the seed corpora of the fuzz targets in fuzz/corpus/<target>/: the files of a
# default game directory made by the builder and played for a moment headless (project,
# dynamic data, game file, configuration, colour table, a small image, the manual), and
# a few hand-made small files (PCX pictures, scripts, manual text).
# Usage: fuzz/make_corpus.sh [BUILD_DIR]   (a build with mirda and mirda-tool; default build)
set -eu
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$ROOT/build}"
C="$ROOT/fuzz/corpus"
TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT

"$BUILD/mirda-tool" build-default "$TMP/game" >/dev/null
printf 'wait 300\nkey Enter\nwait 30\nkey Enter\nwait 30\nkey Enter\nwait 60\nkey 1\nwait 400\nclose\n' \
  >"$TMP/s.txt"
"$BUILD/mirda" --dir "$TMP/game" --headless --script "$TMP/s.txt" >/dev/null 2>&1 || true
G="$TMP/game"

for t in anleit anltext bild dyn farbe konfig maschtext pcx projekt skript spiel spieldatei voc; do
  mkdir -p "$C/$t"
done
cp "$G/MIRDA/MIRDA.PDA" "$C/projekt/maschine.pda"
"$BUILD/mirda-tool" convert "$G/MIRDA/MIRDA.PDA" "$C/maschtext/maschine.txt" >/dev/null
cp "$G/RAVEDE/RAVEDE.PDA" "$C/projekt/halle.pda"
[ -f "$G/MIRDA/MIRDA.SHD" ] && cp "$G/MIRDA/MIRDA.SHD" "$C/dyn/maschine.shd"
[ -f "$G/MIRDA/SPIELDAT/DEMO.USD" ] && cp "$G/MIRDA/SPIELDAT/DEMO.USD" "$C/spieldatei/demo.usd"
cp "$G/RAVEDE/RAVEDE.PRC" "$C/konfig/ravede.prc"
cp "$G/MIRDA/MIRDA.SHF" "$C/farbe/maschine.shf"
# The smallest images of the game directory.
ls -S "$G"/MIRDA/BILDER/*.SHB "$G"/RAVEDE/*.SHB 2>/dev/null | tail -n 3 | while read -r f; do
  cp "$f" "$C/bild/$(basename "$f" | tr 'A-Z' 'a-z')"
done

# The game: the machine's project followed by keys and clicks (see fuzz_env.cpp: 00-7F
# keys, 80-BF left click X Y, C0-DF pause, E0-FF right click X Y).
{ cat "$G/MIRDA/MIRDA.PDA"; printf '\000\000\000\033\033\033\034\034\034\303\040\303\040\303\020\020'; } \
  >"$C/spiel/geld_und_start.bin"
{ cat "$G/MIRDA/MIRDA.PDA"; printf '\000\000\000\033\033\020\202\100\100\317\001\000\017\001\001\000'; } \
  >"$C/spiel/dialoge.bin"
printf '\000\000\000\033\033\033\034\034\034\303\040\303\040\303\020\020\017\000\001\000' \
  >"$C/spiel/eingebaut.bin"

# The manual: its length in two bytes, the file, then actions (kind, mouse row).
# A small manual in the file layout: 210-byte header, line offsets, line records.
python3 - "$C/anleit/klein.bin" <<'PY'
import sys, struct
zeilen = [(2, 0xFFFF, b'Anleitung'), (0, 4, b'Verweis auf die Statistik'), (0, 0xFFFF, b''),
          (0, 0xFFFF, b'Text \x84\x94\x81\xe1'), (2, 0xFFFF, b'Statistik'), (0, 0xFFFF, b'$1 Spiele'),
          (0, 0xFFFF, b'$2 Geld'), (0, 0, b'Zur\x81ck')]
text, offs = b'', []
for art, verw, t in zeilen:
    offs.append(len(text))
    text += struct.pack('<HHH', art, verw, len(t)) + t + b'\0'
n = len(zeilen) - 1
kopflen = 210 + 4 * (n + 1)
kopf = struct.pack('<HIIIih', 1, sum((b ^ 0x80) - 0x80 for b in text) & 0xFFFFFFFF, kopflen, len(text), n, 40)
kopf += bytes(42 - len(kopf)) + struct.pack('<ii', -2**31, -2**31)
anf = [0, 4] + [-2**31] * 18
end = [7, 7] + [-2**31] * 18
kopf += struct.pack('<20i', *anf) + struct.pack('<20i', *end)
assert len(kopf) == 210
d = kopf + b''.join(struct.pack('<I', o) for o in offs) + text
open(sys.argv[1], 'wb').write(len(d).to_bytes(2, 'little') + d + bytes([1, 90, 3, 0, 4, 120, 5, 200, 0, 0, 1, 100]))
PY
printf '@zeilenlaenge 40\n@[h] Titel\n@[>b] Verweis\nText\n@[:b] Ziel\n$1 Spiele\n@druck 1 b b\n' \
  >"$C/anltext/klein.txt"
printf '# comment\nwait 2\nkey Enter\ntype Hallo ÄÖÜß\nmove 10 20\nclick 100 120 right\npress 5 5\nrelease\nclose\n' \
  >"$C/skript/alles.txt"

# PCX: 8 x 2 pixels, 4 planes of 1 bit, run-length coded; and one of 1 plane 8 bits.
python3 - "$C/pcx" <<'PY'
import sys, struct
def kopf(bpp, planes, w, h, bpz):
    k = struct.pack('<BBBBhhhhhh', 10, 5, 1, bpp, 0, 0, w - 1, h - 1, 72, 72)
    k += bytes(range(0, 48))
    k += struct.pack('<BBhh', 0, planes, bpz, 1)
    return k + bytes(128 - len(k) - 4 + 4 - 0)[:128 - len(k)]
d = kopf(1, 4, 8, 2, 1) + bytes([0xC2, 0xAA, 0x55, 0xFF, 0xC3, 0x0F, 0x00])
open(sys.argv[1] + '/planar.pcx', 'wb').write(d)
d = kopf(8, 1, 4, 2, 4) + bytes([0xC4, 0x01, 1, 2, 3, 0xC1, 0xC0])
open(sys.argv[1] + '/acht_bit.pcx', 'wb').write(d)
# The hall's path fields in front: "BILDER\\" and ".PCX" filling their fields to the last
# byte (no terminator), then the planar picture.
pfad = b'BILDER\\' + b'X' * (81 - 7)
felder = b'\x01' + pfad + b'.PCX\x00'
open(sys.argv[1] + '/volle_pfadfelder.bin', 'wb').write(felder + kopf(1, 4, 8, 2, 1) + bytes([0xC2, 0xAA, 0x55, 0xFF, 0xC3, 0x0F, 0x00]))
PY
# Sounds: a tick of the default machine, and a small file of every block kind.
cp "$G/MIRDA/SOUNDS/Z1.VOC" "$C/voc/tick.voc"
python3 - "$C/voc/bloecke.voc" <<'PY'
import sys, struct
def kopf(v=0x010A):
    return b"Creative Voice File\x1a" + struct.pack("<HHH", 26, v, (~v + 0x1234) & 0xFFFF)
def block(t, d):
    return bytes([t]) + struct.pack("<I", len(d))[:3] + d
d = (kopf() + block(6, b"\x02\x00") + block(1, bytes([156, 0]) + bytes(range(100, 160))) +
     block(7, b"") + block(3, b"\x10\x00\x9c") + block(5, b"hi\x00") +
     block(8, struct.pack("<HBB", 53927, 0, 1)) + block(1, bytes([0, 0]) + bytes(range(0, 40))) +
     block(2, bytes(range(40, 60))) + b"\x00")
open(sys.argv[1], "wb").write(d)
PY
echo "make_corpus: corpora in $C"
