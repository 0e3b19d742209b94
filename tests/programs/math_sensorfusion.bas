' MATH SENSORFUSION: an orientation estimate that starts level at every run
MATH SENSORFUSION MADGWICK 0, 0, 1, 0, 0, 0, pitch, roll, yaw
PRINT pitch; roll; yaw
' Lying on its side: roll moves towards 90 degrees, then back to level, with either filter.
' The steps follow the real time between calls, so the loops run for a time, then settle.
t = TIMER
DO
  MATH SENSORFUSION MADGWICK 0, 1, 0, 0, 0, 0, 0, 0, 0, pitch, right, yaw, 5
  PAUSE 2
LOOP UNTIL TIMER - t > 1000
FOR i = 1 TO 100
  MATH SENSORFUSION MADGWICK 0, 1, 0, 0, 0, 0, 0, 0, 0, pitch, right, yaw, 1
  PAUSE 2
NEXT
t = TIMER
DO
  MATH SENSORFUSION MAHONY 0, 0, 1, 0, 0, 0, pitch, level, yaw, 5
  PAUSE 2
LOOP UNTIL TIMER - t > 1000
PRINT ABS(right - 90) < 5; ABS(level) < 5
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
