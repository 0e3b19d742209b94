' Clock and calendar: month pages from EPOCH and DAY$, date arithmetic,
' an alarm list and a ticking clock driven by SETTICK interrupts.
OPTION EXPLICIT
DIM e%, d%, i%, first%, days%, wd%
DIM ticks% = 0, slow% = 0

SUB MonthPage(month%, year%)
  LOCAL start% = EPOCH("01-" + STR$(month%) + "-" + STR$(year%))
  LOCAL nxt%, nd%, col%, day%
  IF month% = 12 THEN
    nxt% = EPOCH("01-01-" + STR$(year% + 1))
  ELSE
    nxt% = EPOCH("01-" + STR$(month% + 1) + "-" + STR$(year%))
  ENDIF
  nd% = (nxt% - start%) \ 86400
  col% = INSTR("SuMoTuWeThFrSa", LEFT$(DAY$(DATETIME$(start%)), 2)) \ 2
  PRINT MID$(DATETIME$(start%), 4, 7); " ("; nd%; " days)"
  PRINT " Su Mo Tu We Th Fr Sa"
  PRINT SPACE$(col% * 3);
  FOR day% = 1 TO nd%
    PRINT STR$(day%, 3);
    col% = col% + 1
    IF col% = 7 THEN PRINT : col% = 0
  NEXT day%
  IF col% THEN PRINT
END SUB

MonthPage 2, 2024
MonthPage 9, 2025
MonthPage 12, 1999

PRINT
e% = EPOCH("2000-01-01 12:30:45")
PRINT "Y2K noon:"; e%; " "; DATETIME$(e%); " "; DAY$(DATETIME$(e%))
PRINT "One billion seconds: "; DATETIME$(1E9)
PRINT "Days from 01-01-2024 to 25-12-2024:"; (EPOCH("25-12-2024") - EPOCH("01-01-2024")) / 86400
PRINT "Short forms: "; DATETIME$(EPOCH("1-2-24")); " / "; DATETIME$(EPOCH("29.02.2028 7:5"))
FOR i% = 0 TO 6
  PRINT LEFT$(DAY$(DATETIME$(EPOCH("04-03-2024") + i% * 86400)), 3); " ";
NEXT
PRINT
ON ERROR SKIP
e% = EPOCH("30-02-2024")
PRINT "30-02-2024: "; MM.ERRMSG$
ON ERROR ABORT

' Setting the clock
DATE$ = "31/12/2023"
TIME$ = "10:00"
PRINT "Set to "; DATE$; " "; LEFT$(TIME$, 5); " which is a "; DAY$(NOW)
e% = EPOCH(NOW)
PRINT "EPOCH(NOW) matches:"; ABS(e% - EPOCH("31-12-2023 10:00:00")) <= 2

' Interrupts: a fast tick and a slow one
SETTICK 20, FastTick
SETTICK 50, SlowTick, 2
DO WHILE ticks% < 10 : LOOP
SETTICK 0, FastTick
SETTICK 0, SlowTick, 2
PRINT "Fast ticks:"; ticks%; ", slow ticks between 2 and 6:"; slow% >= 2 AND slow% <= 6
PRINT "TIMER at least 200 ms:"; TIMER >= 190
END

SUB FastTick
  ticks% = ticks% + 1
END SUB

SUB SlowTick
  slow% = slow% + 1
END SUB
