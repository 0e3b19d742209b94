' A label interrupt resumes, after IRETURN, at the statement that was about to run
SETTICK 30, Tick, 2
DO WHILE N < 3
  C = C + 1
LOOP
SETTICK 0, 0, 2
PRINT N; C > 0
END
Tick:
  N = N + 1
  IRETURN
