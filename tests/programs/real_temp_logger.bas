' Temperature logger: writes a day of readings to CSV files on drive A:,
' then reads them back and reports the statistics.
OPTION EXPLICIT
DIM i%, t!, h%, stamp$, f$, n%, total!, lo!, hi!, line$, count%
DIM names$(9)

DRIVE "A:"
MKDIR "logs"
CHDIR "logs"
FOR n% = 1 TO 3
  f$ = "day" + STR$(n%) + ".csv"
  OPEN f$ FOR OUTPUT AS #1
  PRINT #1, "time,temp,humidity"
  FOR i% = 0 TO 23 STEP 4
    t! = 18 + n% + 4 * SIN(i% * PI / 12)
    h% = 40 + i% + n%
    PRINT #1, FORMAT$(i%, "%02g") + ":00," + STR$(t!, 0, 2) + "," + STR$(h%)
  NEXT i%
  CLOSE #1
NEXT n%
' a note that is not a log
OPEN "readme.txt" FOR OUTPUT AS #2
PRINT #2, "Readings every four hours"
CLOSE #2

' List the logs, sorted, through DIR$
count% = 0
f$ = DIR$("*.csv", FILE)
DO WHILE f$ <> ""
  names$(count%) = f$
  count% = count% + 1
  f$ = DIR$()
LOOP
SORT names$(), , , 0, count%
PRINT count%; " log files:";
FOR i% = 0 TO count% - 1 : PRINT " "; names$(i%); : NEXT
PRINT

' Read each one back
FOR n% = 0 TO count% - 1
  OPEN names$(n%) FOR INPUT AS #3
  LINE INPUT #3, line$
  IF n% = 0 THEN PRINT "Header: "; line$; " ("; LOF(#3); " bytes)"
  total! = 0 : lo! = 1000 : hi! = -1000 : i% = 0
  DO UNTIL EOF(#3)
    INPUT #3, stamp$, t!, h%
    total! = total! + t!
    lo! = MIN(lo!, t!) : hi! = MAX(hi!, t!)
    i% = i% + 1
    IF n% = 1 THEN PRINT stamp$, t!, h%
  LOOP
  CLOSE #3
  PRINT names$(n%); ":"; i%; " readings, mean "; FORMAT$(total! / i%, "%.3f");
  PRINT ", range"; lo!; " to"; hi!
NEXT n%

' Append to a log, then count its lines
OPEN "day1.csv" FOR APPEND AS #1
PRINT #1, "24:00,"; STR$(19.5, 0, 2); ","; 65
CLOSE #1
OPEN "day1.csv" FOR INPUT AS #1
i% = 0
DO WHILE NOT EOF(1)
  LINE INPUT #1, line$
  i% = i% + 1
LOOP
CLOSE #1
PRINT "day1.csv now has"; i%; " lines, the last is "; line$
KILL "readme.txt"
PRINT "readme gone: "; DIR$("readme.txt") = ""
CHDIR "/"
PRINT "Folder: "; DIR$("logs", DIR)
