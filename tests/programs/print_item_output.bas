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
FUNCTION F(n)
  PRINT "in F";
  F = n
END FUNCTION
FUNCTION G(n)
  PRINT "line G"
  G = n
END FUNCTION
