' Four SYNCs of a 50 ms period take four periods; an unknown unit is an error
SYNC 50, M
T0 = TIMER
FOR I = 1 TO 4 : SYNC : NEXT
PRINT TIMER - T0 >= 190
SYNC 0.1, S
SYNC 3, X
