' IR: the receiver's messages, IR SEND's range and the pins they use
DO
  READ s$
  IF s$ = "" THEN EXIT DO
  ON ERROR SKIP : EXECUTE s$
  IF MM.ERRNO THEN PRINT s$; " -> "; MM.ERRMSG$ ELSE PRINT s$; " -> ok"
LOOP
PRINT "codes"; Dev; Key
LIST PINS
IR CLOSE
IR SEND 7, 0, 127
PRINT "closed"; Dev; Key
END
SUB Heard
  PRINT "heard"; Dev; Key
END SUB
DATA "IR Dev, Key, Heard", "SETPIN GP2, IR", "IR Dev$, Key, Heard", "IR Dev, Key Heard"
DATA "IR Dev, , Heard", "IR Dev, Key, Nowhere", "IR Dev, Key, Heard, 1", "IR SEND GP5 1, 2"
DATA "IR SEND GP5, 1", "IR SEND GP5, -1, 2", "IR SEND GP5, 1, 128", "IR SEND GP5, 31.4, 126.6"
DATA "IR CLOSE 1", "IR Dev, Key, Heard", "IR SEND GP5, 31, 127", "PAUSE 5", ""
