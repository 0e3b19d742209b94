' IR under OPTION EXPLICIT: both variables must be declared first
OPTION EXPLICIT
DIM Dev, KeyCode
SETPIN 4, IR
ON ERROR SKIP : IR Dev, Other, Pressed
PRINT MM.ERRMSG$
IR Dev, KeyCode, Pressed
PRINT "armed"; Dev; KeyCode
SUB Pressed
END SUB
