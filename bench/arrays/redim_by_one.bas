' REDIM PRESERVE in a loop: a float array grown 20,000 times by one element.
DIM FLOAT R(0)
FOR K = 1 TO 20000 : REDIM PRESERVE R(K) : R(K) = K : NEXT
S = 0 : FOR K = 0 TO 20000 : S = S + R(K) : NEXT
PRINT "redim_by_one"; S
