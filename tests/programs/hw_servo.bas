' SERVO on PWM pins: both outputs, one output, and the messages a program meets
SETPIN GP0, PWM
SETPIN GP1, PWM
SERVO 0, 60, -60
SERVO 0, , 30
SERVO 0, -120
PRINT "servos set"
FOR i = 1 TO 6
  READ s$
  ON ERROR SKIP
  EXECUTE s$
  PRINT s$; " -> "; MM.ERRMSG$
NEXT
DATA "SERVO 8, 0", "SERVO 0", "SERVO 0, 121", "SERVO 0, 1, -200", "SERVO 3, 0", "SERVO 7.4, 0"
PWM 0, 1000, 25
SERVO 3, 0
