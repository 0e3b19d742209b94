' By-reference parameters go back to the caller's variables at each return, in
' parameter order: the same variable passed twice takes the later parameter's value, a
' parameter passed on to a nested SUB comes back through both levels, and a float handed
' to an integer parameter comes back as the whole number it became.
A = 1
FOR R = 1 TO 2
  Both A, A
  PRINT A;
NEXT R
PRINT
B = 5
FOR R = 1 TO 2
  Outer B
  PRINT B;
NEXT R
PRINT
F = 2.5
FOR R = 1 TO 2
  Whole F
  PRINT F;
NEXT R
PRINT
END
SUB Both(P, Q)
  P = P + 10
  Q = Q * 2
END SUB
SUB Outer(N)
  Inner N
  N = N + 1
END SUB
SUB Inner(M)
  M = M * 3
END SUB
SUB Whole(K%)
  K% = K% + 1
END SUB
