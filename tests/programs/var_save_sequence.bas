' VAR SAVE adds to the saved set; VAR RESTORE in the next run brings every entry back
' bit for bit, and a CONST of the new run keeps its own value.
SUB Try(s$)
  ON ERROR SKIP 1
  EXECUTE s$
  IF MM.ERRNO THEN PRINT s$; " -> "; MM.ERRMSG$ ELSE PRINT s$; " -> ok"
  ON ERROR ABORT
END SUB
SUB Local_Save
  LOCAL inner = 3
  VAR SAVE inner
END SUB
IF MM.CMDLINE$ = "" THEN
  VAR CLEAR
  a = -0.1 : b% = 2^60 + 256 : s$ = "caf" + CHR$(233) + " ok"
  DIM d(3), m$(1, 1)
  d(1) = 5.5 : d(3) = -2
  m$(1, 0) = "corner"
  VAR SAVE a
  VAR SAVE b%, s$
  VAR SAVE d(), m$()
  VAR SAVE c
  Local_Save
  RUN , "restore"
ENDIF
CONST c = 7
VAR RESTORE
VAR RESTORE
PRINT a; b% - 2^60; " "; s$; " "; c; inner
PRINT d(1); d(2); d(3); " "; m$(1, 0); "|"; m$(0, 1); "|"
Try "VAR SAVE d(1)"
Try "VAR SAVE nope"
Try "VAR SAVE nope()"
Try "VAR SAVE 5"
Try "VAR SAVE a b"
Try "VAR FOO"
Try "VAR CLEAR 1"
VAR CLEAR
ERASE a
VAR RESTORE
PRINT a
