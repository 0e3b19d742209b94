' During a PAUSE an interrupt that a routine raised runs as soon as that routine returns,
' before a source later in the order that fell due with it; routines never run inside
' one another; the PAUSE still ends at its own deadline.
SUB MYIR
  order$ = order$ + "I"
  IF inTick THEN PRINT "nested"
END SUB
SUB T1
  inTick = 1
  order$ = order$ + "1"
  IR SEND GP5, 1, 2
  inTick = 0
  SETTICK 0, 0, 1
END SUB
SUB T2
  order$ = order$ + "2"
  SETTICK 0, 0, 2
END SUB
SUB TLAST
  n = n + 1
  IF n = 3 THEN PRINT "ticks during the last PAUSE"
END SUB
SETPIN GP3, IR
IR D, K, MYIR
SETTICK 40, T1, 1
SETTICK 40, T2, 2
t0 = TIMER
PAUSE 200
PRINT order$; TIMER - t0 >= 200
' A PAUSE that is the program's last statement serves its interrupts too.
SETTICK 30, TLAST
PAUSE 150
