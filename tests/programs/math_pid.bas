' MATH PID: a controller step on its array, a 50 ms channel in the background
DIM pid(13), ticks, last
pid(0) = 1 : pid(4) = -10 : pid(5) = 10 : pid(6) = -10 : pid(7) = 10 : pid(8) = 0.05
SUB control
  ticks = ticks + 1
  last = MATH(PID 1, 5, 2)
END SUB
MATH PID INIT 1, pid(), control
PRINT MATH(PID 1, 5, 2); pid(10); pid(12); pid(13)
' Trapezoid integrator: 0.5 x Ki x T x (error + previous error)
pid(1) = 2 : pid(8) = 0.1 : pid(9) = 0 : pid(10) = 1
PRINT MATH(PID 1, 3, 0); pid(9)
' tau = 0 and T = 0: the differentiator keeps its value
pid(1) = 0 : pid(2) = 1 : pid(3) = 0 : pid(8) = 0 : pid(11) = 0.25
x = MATH(PID 1, 0, 7) : PRINT pid(11)
pid(2) = 0 : pid(11) = 0 : pid(8) = 0.05
MATH PID START 1
PAUSE 1000
MATH PID STOP 1
PRINT ticks >= 10 AND ticks <= 21; last
n = ticks : PAUSE 200 : PRINT ticks = n
SUB try(cmd$)
  ON ERROR SKIP
  EXECUTE cmd$
  IF MM.ERRNO THEN PRINT cmd$; " -> "; MM.ERRMSG$ ELSE PRINT cmd$; " -> ok"
END SUB
SUB local_init
  LOCAL mine(13)
  ON ERROR SKIP
  MATH PID INIT 2, mine(), control
  PRINT "LOCAL -> "; MM.ERRMSG$
END SUB
DIM short(12), long(19), s$(13), two(6, 1)
try "MATH PID START 1"
try "MATH PID RESET 1"
try "MATH PID INIT 9, pid(), control"
try "MATH PID START 0"
try "MATH PID INIT 2 pid(), control"
try "MATH PID INIT 2, short(), control"
try "MATH PID INIT 2, s$(), control"
try "MATH PID INIT 2, two(), control"
local_init
try "MATH PID INIT 2, pid(), nothing"
try "MATH PID INIT 2, pid()"
try "MATH PID INIT 2, long(), control"
try "MATH PID START 2"
try "x = MATH(PID 3, 1, 1)"
try "x = MATH(PID 9, 1, 1)"
try "x = MATH(PID 2, 1 1)"
MATH PID INIT 3, pid(), control
pid(8) = 0
try "MATH PID START 3"
ERASE pid
try "x = MATH(PID 3, 1, 1)"
