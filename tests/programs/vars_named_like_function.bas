' A variable may carry the name of a built-in that needs no arguments: written
' without brackets it reads the variable, with brackets it calls the function.
OPEN "a.txt" FOR OUTPUT AS #1 : CLOSE #1
dir$ = "north"
Walk "south"
PRINT dir$; " "; DIR$("*.txt"); " "; LEN(dir$)
SUB Walk dir$
  PRINT "going "; dir$
END SUB
