' REDIM PRESERVE in a loop: a float array grown by 500 elements 400 times.
DIM FLOAT R(0)
FOR K = 1 TO 400 : REDIM PRESERVE R(K * 500) : R(K * 500) = K : NEXT
S = 0 : FOR K = 0 TO 200000 : S = S + R(K) : NEXT
PRINT "redim_by_500"; S
