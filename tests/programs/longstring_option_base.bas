' Under OPTION BASE 1 the first element holds the text and bytes count from 1
OPTION BASE 1
DIM s%(32)
LONGSTRING LOAD s%(), 248, STRING$(200, "a") + STRING$(48, "b")
ON ERROR SKIP : LONGSTRING APPEND s%(), "c"
PRINT MM.ERRMSG$; LLEN(s%()); s%(1)
PRINT LGETBYTE(s%(), 1); LGETBYTE(s%(), 248)
ON ERROR SKIP : PRINT LGETBYTE(s%(), 0)
PRINT MM.ERRMSG$
LONGSTRING SETBYTE s%(), 1, 65
PRINT LGETSTR$(s%(), 1, 3); BOUND(s%(), 0); BOUND(s%())
