' One call statement run again and again binds what its names find each time: a LOCAL
' that appears between runs, another OPTION DEFAULT, another call level, a routine that
' keeps a LOCAL or a STATIC in some calls and not in others.
X = 1
Outer
PRINT X
' The parameter without a suffix is typed by OPTION DEFAULT at each call.
V = 2.5
FOR R = 1 TO 3
  Half V
  PRINT V;
  IF R = 1 THEN OPTION DEFAULT INTEGER
  IF R = 2 THEN OPTION DEFAULT FLOAT
NEXT R
PRINT
' The same statement at three call levels, each passing its own N.
Down 3
PRINT
' A LOCAL in some calls, a STATIC kept from call to call: the caller's variable still
' takes the parameter's value back.
T = 0
FOR R = 1 TO 4
  Grow T
  PRINT T;
NEXT R
PRINT
' The same statements reached by GOSUB from two routines in turn pass each one's V.
A = 1 : B = 100
FOR R = 1 TO 2
  Left A
  Right B
NEXT R
PRINT A; B
END

SUB Outer
  FOR K = 1 TO 2
    Bump X
    IF K = 1 THEN LOCAL X = 10
  NEXT K
  PRINT X;
END SUB

SUB Bump(N)
  N = N + 1
END SUB

SUB Half(P)
  P = P / 2
END SUB

SUB Down(N)
  LOCAL M = N * 10
  IF N > 1 THEN Down N - 1
  Bump M
  PRINT M;
END SUB

SUB Grow(N)
  STATIC S
  IF N MOD 2 = 1 THEN LOCAL Q = 1 : N = N + Q
  S = S + 1
  N = N + S
END SUB

SUB Left(V)
  GOSUB TwoMore
END SUB

SUB Right(V)
  GOSUB TwoMore
END SUB

TwoMore:
  Bump V
  Bump V
RETURN
