' What a FUNCTION in a PRINT item prints comes out between the items, never lost,
' and POS / MM.INFO(HPOS) inside a PRINT see the items already printed.
PRINT "a"; F(1); "b"
PRINT "c"; G(2); "d"
PRINT "e";
PRINT F(3)
PRINT "abc"; POS
PRINT "wxyz"; : PRINT MM.INFO(HPOS); MM.INFO(HPOS)
ON ERROR SKIP
PRINT "gone"; 1/0; "y"
PRINT "after"
' A FUNCTION that prints a line and leaves an open line as long as the one it found.
ON ERROR SKIP
PRINT "ab"; H(1); 1/0
PRINT
PRINT "end"
FUNCTION F(n)
  PRINT "in F";
  F = n
END FUNCTION
FUNCTION G(n)
  PRINT "line G"
  G = n
END FUNCTION
FUNCTION H(n)
  PRINT "line H"
  PRINT "xy";
  H = n
END FUNCTION
