' Four 50 ms SYNCs end 200 ms after the period began: over 150 after T0 however late it is read
SYNC 50, M
T0 = TIMER
FOR I = 1 TO 4 : SYNC : NEXT
PRINT TIMER - T0 > 150
SYNC 0.1, S
SYNC 3, X
