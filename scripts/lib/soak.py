#!/usr/bin/env python3
"""soak.py - the parts of scripts/soak that are not clicks.

  soak.py plan MATCHES MATCH_SCRIPT...
      the player's cells for MATCHES matches of one run, one line a match:
      "CELLS... result R". Matches aim in turn at a win, a loss and a draw;
      the computer's answers come from match_script (the command given,
      the game's own turn functions), so each line is what the game will
      do after the lines before it.
  soak.py sample PID EXE
      one sample of the process that runs EXE (PID, one of its
      descendants, or a process of this Wine prefix named after EXE): "RSS_KB BLOCKS BYTES", the resident memory from
      /proc/PID/status and the engine's count of tracked blocks and their
      bytes, read from the engine's own record (TrackedMemory, located
      through EXE's symbol table) in /proc/PID/mem.
  soak.py summary FILE.tsv UNIT WARMUP
      the samples of FILE.tsv (columns: seconds, round, rss_kb, blocks,
      bytes) summarised: first, after WARMUP UNITs (round or minute), last,
      and the growth per UNIT after the warm-up as a least-squares slope.
"""
import os
import re
import struct
import subprocess
import sys
import time

# ---- planning -------------------------------------------------------------


def script_match(command, earlier, cells, k):
    """match_script's lines for match k (1-based) after the earlier matches."""
    args = []
    for match in earlier:
        args += [str(c) for c in match] + ['/']
    args += [str(c) for c in cells]
    out = subprocess.run(command + args, capture_output=True, text=True).stdout
    match, lines = 1, []
    for line in out.replace('\r', '').splitlines():
        if match == k:
            lines.append(line)
        if line.startswith('result '):
            match += 1
    computer = [int(l.split()[0]) for l in lines if re.fullmatch(r'\d+ \d+', l)]
    result = next((l[7:] for l in lines if l.startswith('result ')), 'open')
    return computer, result


def plan_match(command, earlier, k, want):
    """Player cells for match k that end it as `want` if any do, else the
    first sequence that ends it at all; cells are tried from a start that
    moves with k, so the matches differ."""
    found = {}

    def search(cells):
        computer, result = script_match(command, earlier, cells, k)
        if cells and result != 'open':
            found.setdefault(result, list(cells))
            return result == want
        taken = set(cells) | set(computer)
        for i in range(9):
            cell = (k + i) % 9 + 1
            if cell not in taken and search(cells + [cell]):
                return True
        return False

    search([])
    result = want if want in found else next(iter(found))
    return found[result], result


def plan(matches, command):
    earlier = []
    for k in range(1, matches + 1):
        cells, result = plan_match(command, earlier, k, ('player', 'computer', 'draw')[(k - 1) % 3])
        earlier.append(cells)
        print(' '.join(map(str, cells)), 'result', result)


# ---- sampling -------------------------------------------------------------


def descendants(pid):
    """pid and every process below it."""
    children = {}
    for entry in os.listdir('/proc'):
        if entry.isdigit():
            try:
                stat = open('/proc/%s/stat' % entry).read()
            except OSError:
                continue
            ppid = int(stat[stat.rindex(')') + 2:].split()[1])
            children.setdefault(ppid, []).append(int(entry))
    out, todo = [], [pid]
    while todo:
        p = todo.pop()
        out.append(p)
        todo += children.get(p, [])
    return out


def pe_layout(exe):
    """(image base, bytes of the headers, pointer size) of a PE file."""
    data = open(exe, 'rb').read(4096)
    pe = struct.unpack_from('<I', data, 0x3C)[0]
    magic = struct.unpack_from('<H', data, pe + 24)[0]
    if magic == 0x10B:
        base, pointer = struct.unpack_from('<I', data, pe + 24 + 28)[0], 4
    else:
        base, pointer = struct.unpack_from('<Q', data, pe + 24 + 24)[0], 8
    headers = struct.unpack_from('<I', data, pe + 24 + 60)[0]
    return base, data[:min(headers, 1024)], pointer


def symbol_address(exe, name, pointer):
    """The address of a data symbol in EXE's symbol table (mingw's nm)."""
    nm = 'i686-w64-mingw32-nm' if pointer == 4 else 'x86_64-w64-mingw32-nm'
    for line in subprocess.run([nm, exe], capture_output=True, text=True).stdout.splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[2] == name:
            return int(parts[0], 16)
    sys.exit('soak.py: no symbol %s in %s (a stripped build?)' % (name, exe))


def wine_processes(exe):
    """Processes of this Wine prefix whose command names EXE: Wine's loader
    hands a 32-bit program to a process of its own, which is not always
    below the one that started it."""
    name = os.path.basename(exe).lower().encode()
    prefix = ('WINEPREFIX=%s' % os.environ.get('WINEPREFIX', '')).encode()
    found = []
    for entry in os.listdir('/proc'):
        if not entry.isdigit():
            continue
        try:
            command = open('/proc/%s/cmdline' % entry, 'rb').read().split(b'\0')[0].lower()
            environment = open('/proc/%s/environ' % entry, 'rb').read().split(b'\0')
        except OSError:
            continue
        if re.search(rb'[\\/]' + re.escape(name) + rb'$', command) and prefix in environment:
            found.append(int(entry))
    return found


def process_of(pid, exe):
    """The process started as pid (or one below it, or one of this Wine
    prefix named after EXE) whose memory holds EXE's image at its base:
    (pid, load base)."""
    base, headers, _ = pe_layout(exe)
    for p in descendants(pid) + wine_processes(exe):
        try:
            with open('/proc/%d/mem' % p, 'rb') as mem:
                mem.seek(base)
                if mem.read(len(headers)) == headers:
                    return p, base
        except OSError:
            continue
    sys.exit('soak.py: no process below %d runs %s at its image base' % (pid, exe))


def sample(pid, exe):
    p, base = process_of(pid, exe)
    _, _, pointer = pe_layout(exe)
    record = symbol_address(exe, 'TrackedMemory' if pointer == 8 else '_TrackedMemory', pointer)
    record += base - pe_layout(exe)[0]
    # TrackedMemoryState: the newest block, the sentinel header (two copies
    # of the fields: 16 name bytes, id, line, size, two links), then
    # totalSize and blockCount.
    fields = 16 + 2 + 2 + 4 + 2 * pointer
    for _ in range(5):  # the game runs on: a block may come or go meanwhile
        with open('/proc/%d/mem' % p, 'rb') as mem:
            mem.seek(record)
            head = int.from_bytes(mem.read(pointer), 'little')
            mem.seek(record + pointer + 2 * fields)
            total, blocks = struct.unpack('<ii', mem.read(8))
            # The record is where the symbol says: the newest block's header
            # and its copy agree, as the engine keeps them.
            try:
                mem.seek(head)
                header = mem.read(2 * fields)
            except OSError:
                header = b''
        if blocks > 0 and len(header) == 2 * fields and header[:fields] == header[fields:]:
            break
        time.sleep(0.05)
    else:
        sys.exit('soak.py: no tracked-memory record at 0x%x in process %d' % (record, p))
    rss = 0
    for line in open('/proc/%d/status' % p):
        if line.startswith('VmRSS:'):
            rss = int(line.split()[1])
    print(rss, blocks, total)


# ---- summary --------------------------------------------------------------


def slope(xs, ys):
    n = len(xs)
    if n < 2:
        return 0.0
    mx, my = sum(xs) / n, sum(ys) / n
    sxx = sum((x - mx) ** 2 for x in xs)
    return sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / sxx if sxx else 0.0


def summary(path, unit, warmup):
    rows = []
    for line in open(path):
        if line.startswith('#') or not line.strip():
            continue
        seconds, rnd, rss, blocks, total = line.split()
        rows.append((float(seconds), int(rnd), int(rss), int(blocks), int(total)))
    if not rows:
        sys.exit('soak.py: no samples in %s' % path)
    x = (lambda r: r[1]) if unit == 'round' else (lambda r: r[0] / 60)
    after = [r for r in rows if x(r) >= warmup] or rows[-1:]
    print('samples: %d over %.1f min, %d rounds (a round: a match, or a game of Catch)' %
          (len(rows), rows[-1][0] / 60, rows[-1][1]))
    for label, r in (('first', rows[0]), ('after %g %s' % (warmup, unit + 's'), after[0]),
                     ('last', rows[-1])):
        print('%-16s round %3d at %5.1f min: rss %7d kB, blocks %5d, bytes %9d' %
              (label, r[1], r[0] / 60, r[2], r[3], r[4]))
    xs = [x(r) for r in after]
    print('growth per %s after the warm-up: rss %+.1f kB, blocks %+.3f, bytes %+.1f' %
          (unit, slope(xs, [r[2] for r in after]), slope(xs, [r[3] for r in after]),
           slope(xs, [r[4] for r in after])))
    print('range after the warm-up: rss %d..%d kB, blocks %d..%d, bytes %d..%d' %
          (min(r[2] for r in after), max(r[2] for r in after), min(r[3] for r in after),
           max(r[3] for r in after), min(r[4] for r in after), max(r[4] for r in after)))


def main():
    what = sys.argv[1] if len(sys.argv) > 1 else ''
    if what == 'plan' and len(sys.argv) >= 4:
        plan(int(sys.argv[2]), sys.argv[3:])
    elif what == 'sample' and len(sys.argv) == 4:
        sample(int(sys.argv[2]), sys.argv[3])
    elif what == 'summary' and len(sys.argv) == 5:
        summary(sys.argv[2], sys.argv[3], float(sys.argv[4]))
    else:
        sys.exit(__doc__)


main()
