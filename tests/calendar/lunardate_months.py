"""Prints every month of Debian's python3-lunardate table, one a line:
"yyyy-mm-dd <lunar year> <month> <0|1 leap> <days>", the solar day of its first day first."""
import lunardate

for year in range(1900, 2100):
    for month in range(1, 13):
        for leap in (False, True):
            try:
                first = lunardate.LunarDate(year, month, 1, leap).toSolarDate()
            except ValueError:
                continue
            try:
                lunardate.LunarDate(year, month, 30, leap).toSolarDate()
                days = 30
            except ValueError:
                days = 29
            print(first.isoformat(), year, month, int(leap), days)
