#!/usr/bin/env python3
"""Reads an iCalendar file with python3-icalendar and prints, for the event with the given
SUMMARY, every start between two dates (local dates of the event's own zone), one per line,
as another calendar program would expand it (DTSTART, RRULE and RDATE, by python3-dateutil)."""
import sys
from datetime import datetime, date

try:
    import icalendar
    from dateutil import rrule
except ImportError as e:  # the test skips with this reason
    print("missing: %s" % e, file=sys.stderr)
    sys.exit(77)

path, summary, first, last = sys.argv[1:5]
first = date.fromisoformat(first)
last = date.fromisoformat(last)
cal = icalendar.Calendar.from_ical(open(path, 'rb').read())
for ev in cal.walk('VEVENT'):
    if str(ev.get('SUMMARY')) != summary:
        continue
    start = ev.decoded('DTSTART')
    rs = rrule.rruleset()
    rs.rdate(start)
    if ev.get('RRULE'):
        rs.rrule(rrule.rrulestr(ev['RRULE'].to_ical().decode(), dtstart=start))
    rdates = ev.get('RDATE') or []
    if not isinstance(rdates, list):
        rdates = [rdates]
    for block in rdates:
        for d in block.dts:
            rs.rdate(d.dt)
    for when in rs:
        if when.date() > last:
            break
        if when.date() >= first:
            print(when.strftime('%Y-%m-%d %H:%M'))
    sys.exit(0)
print("no event %s" % summary, file=sys.stderr)
sys.exit(1)
