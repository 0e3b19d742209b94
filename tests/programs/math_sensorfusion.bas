' MATH SENSORFUSION: an orientation estimate that starts level at every run
MATH SENSORFUSION MADGWICK 0, 0, 1, 0, 0, 0, pitch, roll, yaw
PRINT pitch; roll; yaw
' Lying on its side: roll moves towards 90 degrees with either filter, and back to -90
DIM r(1)
FOR f = 0 TO 1
  FOR i = 1 TO 300
    IF f = 0 THEN
      MATH SENSORFUSION MADGWICK 0, 1, 0, 0, 0, 0, 0, 0, 0, pitch, r(f), yaw, 10
    ELSE
      MATH SENSORFUSION MAHONY 0, -1, 0, 0, 0, 0, pitch, r(f), yaw, 40
    ENDIF
    PAUSE 2
  NEXT
NEXT
PRINT ABS(r(0) - 90) < 3; ABS(r(1) + 90) < 3
MATH sensorfusion mahony 0, 1, 0, 0, 0, 0, 1, 0, 0, a, b, c, 1, 0.1
PRINT a <> 0 OR b <> 0 OR c <> 0
SUB try(cmd$)
  ON ERROR SKIP
  EXECUTE cmd$
  IF MM.ERRNO THEN PRINT cmd$; " -> "; MM.ERRMSG$ ELSE PRINT cmd$; " -> ok"
END SUB
try "MATH SENSORFUSION KALMAN 0, 0, 1, 0, 0, 0, p, r, y"
try "MATH SENSORFUSION MAHONY 0, 0, 1, 0, 0, 0, p, r"
try "MATH SENSORFUSION MAHONY 0, 0, 1, 0, 0, 0, 0, 0, 0, p, r, y, 1, 2, 3"
try "MATH SENSORFUSION MADGWICK 0, 0, 1, 0, 0, 0, p, r, y, 1, 2"
try "MATH SENSORFUSION MADGWICK 0, 0, 1, 0, 0, 0, 0, 0, 0, p, r, y, 1, 2"
try "MATH SENSORFUSION MAHONY 0, 0, 1, 0, 0, 0, p, r, y, 1, 2"
