' PWM, PULSE, PULSIN and DISTANCE: each statement of the table with what it answers.
SETPIN GP2, PWM : SETPIN GP3, PWM : SETPIN GP6, DOUT : SETPIN GP5, DIN
DO
  READ s$
  IF s$ = "" THEN EXIT DO
  ON ERROR SKIP
  EXECUTE s$
  IF MM.ERRNO THEN PRINT s$; " -> "; MM.ERRMSG$ ELSE PRINT s$; " -> ok"
LOOP
' A pulse inverts the pin once, however often it is repeated, until its end.
PULSE GP6, 30 : PULSE GP6, 0.3
PRINT "during:"; PIN(GP6)
PAUSE 100
PRINT "after:"; PIN(GP6)
' The Pulse / Distance window at its start values: 1500 us, 100 cm.
PRINT PULSIN(GP5, 1); PULSIN(GP5, 0, 1000); PULSIN(GP5, 1, 1000, 2000); PULSIN(7, 1, 1500)
PRINT DISTANCE(GP3); DISTANCE(GP7, GP8); DISTANCE(GP6)
DATA "PWM 1, 1000, 25", "PWM 1, 1000, , 75", "PWM 1, 500, 10, 20, 30, , 5", "PWM 1, OFF"
DATA "PWM 0, 50, 7.5", "PWM 0, OFF", "PWM 8, 100, 50", "PWM -1, 100, 50"
DATA "PWM 3, 0, 50", "PWM 2, 100, 101", "PWM 1, 100, -1", "PWM 1, 100, -2"
DATA "PWM 1", "PWM 1, OFF, 2"
DATA "PULSE GP2, 10", "PULSE GP6", "PULSE GP30, 5", "PULSE 3, 10"
DATA "x = PULSIN(GP6, 1)", "x = PULSIN(GP5)", "x = PULSIN GP5, 1", "x = PULSIN(GP5, 1"
DATA "x = DISTANCE(GP30)", "x = DISTANCE(GP3, GP4"
DATA ""
