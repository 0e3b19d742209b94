' ADC sampling into arrays: the statement's forms and refusals, a block with ADC START,
' and alternating buffers with ADC RUN that never outlive the routine that gave them.
DIM a!(99), b!(99), c!(99), d!(99), e!(9), i%(99)
SETPIN GP27, DOUT
DO
  READ s$
  IF s$ = "" THEN EXIT DO
  ON ERROR SKIP
  EXECUTE s$
  IF MM.ERRNO THEN PRINT s$; " -> "; MM.ERRMSG$ ELSE PRINT s$; " -> ok"
LOOP
ADC OPEN 1000, 4
t = TIMER
ADC START a!(), b!(), c!(), d!(), 0, 1, 10, 20, 0, 1, 0, 330
PRINT a!(0); b!(99); d!(0); TIMER - t >= 400
ADC OPEN 1000, 2
ADC START a!(), b!(), 0, 100
PRINT a!(5); b!(5)
ADC OPEN 1000, 4 : DIM a%(99), b%(99) : ADC RUN a%(), b%() : PAUSE 1000
PRINT HEX$(a%(0)); " "; HEX$(b%(0))
ADC CLOSE
StartRun
Other
' With an interrupt ADC START returns at once; the routine runs when the block is done.
done = 0
ADC OPEN 1000, 1, Finished
t = TIMER
ADC START a!()
PRINT "returned at once:"; TIMER - t < 50
DO WHILE done = 0 : LOOP
PRINT "interrupt after 100 ms:"; TIMER - t >= 100
SUB Finished
  done = 1
END SUB
SUB StartRun
  LOCAL r%(9), s%(9)
  ADC OPEN 1000, 4
  ADC RUN r%(), s%()
  PAUSE 100
  PRINT "own r%(0): "; HEX$(r%(0))
END SUB
SUB Other
  LOCAL r%(9)
  PAUSE 200
  PRINT "other's r%(0):"; r%(0)
END SUB
DATA "ADC START a!()", "ADC FREQUENCY 10", "ADC RUN i%(), i%()", "ADC WAIT"
DATA "ADC OPEN 1000", "ADC OPEN 1000, 5", "ADC OPEN 1000, 0", "ADC OPEN 0, 1"
DATA "ADC OPEN 600000, 4", "ADC OPEN 1000, 1, Nowhere", "ADC OPEN 1000, 2", "SETPIN GP27, OFF"
DATA "ADC OPEN 500000, 4", "ADC OPEN 1000, 2", "ADC FREQUENCY 1041667"
DATA "ADC START a!()", "ADC START a!(), i%()", "ADC START a!(), e!()"
DATA "ADC START a!(), 1, 2, 3, 4, 5, 6, 7, 8, 9", "ADC START a!(), 0, 1"
DATA "ADC RUN a!(), b!()", "ADC RUN i%()", "ADC RUN i%(), nothing%()", "ADC CLOSE x"
DATA "ADC CLOSE", ""
