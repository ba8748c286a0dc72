#!/usr/bin/env python3
"""check-memory-report.py LOG - the engine's report of the memory still
allocated at shut-down, in the log file LOG (Shift-JIS, CRLF), lists no
block and totals zero. Fails when the log or the report is missing, when the
report came more than once (the engine also writes it when the heap runs
out), or when it lists anything; prints the report then.
"""
import re
import sys

HEADING = 'Alloc memory dump'


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    try:
        text = open(sys.argv[1], 'rb').read().decode('cp932', errors='replace')
    except OSError as e:
        sys.exit('no log: %s' % e)
    count = text.count(HEADING)
    if count != 1:
        sys.exit('the log holds %d memory reports, not one; its end:\n%s' % (count, text[-2000:]))
    report = text[text.index(HEADING):]
    total = re.search(r'\tTotal size:(-?\d+)\(([-0-9.]+)kb\)  Alloc num:(-?\d+)\r\n', report)
    if not total:
        sys.exit('the memory report has no total line:\n%s' % report)
    blocks = report[len(HEADING):total.start()]
    if 'size:' in blocks or total.group(1) != '0' or total.group(3) != '0':
        sys.exit('memory still allocated at shut-down:\n%s' % report[:total.end()])
    print('memory report: no block left (%s)' % total.group(0).strip())


main()
