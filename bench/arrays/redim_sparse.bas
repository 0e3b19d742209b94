' REDIM PRESERVE in a loop on a sparse array: a million elements with every 1,000th
' written, grown 2,000 times by one.
DIM FLOAT S(1000000)
FOR K = 0 TO 1000 : S(K * 1000) = K : NEXT
FOR K = 1 TO 2000 : REDIM PRESERVE S(1000000 + K) : S(1000000 + K) = 1 : NEXT
T = 0 : FOR K = 0 TO 1000 : T = T + S(K * 1000) : NEXT
PRINT "redim_sparse"; T + S(1001000); BOUND(S())
