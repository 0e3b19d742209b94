' Routines called in turn at one call level each find their own parameters again: more
' routines than a level keeps aside, SUBs and a FUNCTION, strings by reference, and a
' SUB whose LOCAL comes and goes.
A = 1 : B$ = "b"
FOR R = 1 TO 2
  One A
  Two B$
  Three A, B$
  Four
  Five A
  X = Six(A)
  PRINT A; " "; B$; X
NEXT R
FOR R = 1 TO 3 : Seven R : Eight : NEXT R
PRINT
END

SUB One(N)
  N = N + 1
END SUB
SUB Two(S$)
  S$ = S$ + "2"
END SUB
SUB Three(N, S$)
  PRINT N; S$;
END SUB
SUB Four
  PRINT " four";
END SUB
SUB Five(K)
  K = K * 10
END SUB
FUNCTION Six(V)
  Six = V + 0.5
  V = 0
END FUNCTION
SUB Seven(K)
  IF K = 2 THEN
    LOCAL Q = 5
  ENDIF
  PRINT K; Q;
END SUB
SUB Eight
  Q = Q + 1
END SUB
