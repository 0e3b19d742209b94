' INPUT and LINE INPUT from the console wait inside a FUNCTION as its PAUSE does, and
' in a SUB or FUNCTION it calls; the same INPUT in a SUB works as before.
x = F(1)
PRINT "x ="; x
PRINT "name: "; Named$("Hello")
Ask
PRINT "twice:"; Outer(2)
END

FUNCTION F(a)
  INPUT "n"; n
  F = a + n
END FUNCTION
FUNCTION Named$(greeting$)
  LINE INPUT "Your name? ", who$
  IF who$ <> "" THEN INPUT "age", age : Named$ = greeting$ + " " + who$ + STR$(age)
END FUNCTION
SUB Ask
  INPUT "in a SUB"; s
  PRINT "s ="; s
END SUB
FUNCTION Outer(k)
  Outer = Inner(k) * 2
END FUNCTION
FUNCTION Inner(k)
  INPUT "inner", v
  Inner = v + k
END FUNCTION
