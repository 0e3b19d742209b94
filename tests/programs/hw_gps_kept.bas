' With OPTION GPS kept in the settings the receiver answers at once; without a fix the
' position reads 0 while the satellites and the clock still answer.
PRINT GPS(LATITUDE); GPS(LONGITUDE); GPS(SPEED); GPS(FIX); GPS(VALID); GPS(SATELLITES)
PRINT LEN(GPS(TIME)); LEN(GPS(DATE))
DIM s$
DO
  READ s$
  IF s$ = "" THEN EXIT DO
  ON ERROR SKIP
  EXECUTE s$
  IF MM.ERRNO THEN PRINT s$; " -> "; MM.ERRMSG$ ELSE PRINT s$; " -> ok"
LOOP
DATA "x = GPS(HEIGHT)", "x = GPS LATITUDE", "x = GPS(LATITUDE", "x = GPS()", "x = gps(fix)"
DATA "OPTION GPS GP4, GP5", "OPTION GPS DISABLE"
DATA ""
