' Elements written and read by statements that run many times: each store follows the
' element's kind, an integer index is taken exactly, and a value or index of the wrong
' kind, or out of range, gives its error every time.
DIM N%(3), F(3), S$(2)
S$(2) = "text"
FOR R = 1 TO 4
  N%(1) = 2.5
  N%(2) = -2.5
  N%(3) = 9007199254740993
  F(1) = 9007199254740993
  F(2) = N%(3)
  F(3) = N%(1) + R
  I% = 3
  N%(I%) = N%(I%) + 1
NEXT
PRINT N%(1); N%(2); N%(3) - 9007199254740992; F(1) = F(2); F(1) - 9007199254740992; F(3)
FOR R = 1 TO 4
  ON ERROR SKIP
  S$(1) = R
  PRINT MM.ERRMSG$; "/";
  ON ERROR SKIP
  F(1) = S$(2)
  PRINT MM.ERRMSG$; "/";
  ON ERROR SKIP
  F(S$(2)) = 1
  PRINT MM.ERRMSG$; "/";
  ON ERROR SKIP
  X = F(T$) + 1
  PRINT MM.ERRMSG$; "/";
  Q% = R * &H4000000000000000
  ON ERROR SKIP
  F(Q%) = 1
  PRINT MM.ERRMSG$; "/";
  ON ERROR SKIP
  X = F(Q% - 1)
  PRINT MM.ERRMSG$
NEXT
