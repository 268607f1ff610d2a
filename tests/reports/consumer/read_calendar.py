"""Reads a calendar the way another program would: python3-icalendar parses
it and recurring_ical_events expands every event between two dates
(YYYYMMDD, the first included, the second not). Prints one line per
occurrence, in no set order: the UID, the local date YYYYMMDD and, for an
event at a time of day, the local time HHMM.

Usage: read_calendar.py CALENDAR FIRST END
"""
import datetime
import sys

import icalendar
import recurring_ical_events


def day(text):
    return datetime.date(int(text[0:4]), int(text[4:6]), int(text[6:8]))


def main():
    path, first, end = sys.argv[1], day(sys.argv[2]), day(sys.argv[3])
    with open(path, "rb") as file:
        calendar = icalendar.Calendar.from_ical(file.read())
    lines = []
    for event in recurring_ical_events.of(calendar).between(first, end):
        start = event["DTSTART"].dt
        line = "%s %s" % (event["UID"], start.strftime("%Y%m%d"))
        if isinstance(start, datetime.datetime):
            line += " " + start.strftime("%H%M")
        lines.append(line)
    sys.stdout.write("".join(line + "\n" for line in lines))


main()
