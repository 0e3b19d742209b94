' The simulated clock: setting it moves only the offset
TIME$ = "10:30"
PRINT LEFT$(TIME$, 5)
DATE$ = "29-02-2024"
PRINT DATE$; " "; DAY$(NOW)
DATE$ = "2025-12-31"
PRINT DATE$; " "; LEFT$(DATETIME$(NOW), 16)
PRINT EPOCH(NOW) - EPOCH(DATE$) >= 10 * 3600 + 30 * 60
DATE$ = "31-04-2024"
