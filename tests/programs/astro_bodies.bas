' ASTRO: bodies, catalogue objects, given positions, every form and message
DIM FLOAT al, az, ra, dc
ON ERROR SKIP : ASTRO SUN al, az
PRINT MM.ERRMSG$
LOCATION "13-10-1992 00:00:00", 0, 0
ASTRO SUN al, az, ra, dc
PRINT STR$(ra, 0, 4); " "; STR$(dc, 0, 4); " "; STR$(al, 0, 2); " "; STR$(az, 0, 2)
LOCATION "2024-03-20 12:00:00", 51.5, -0.1
ASTRO Vega al, az, ra, dc
PRINT STR$(ra, 0, 4); " "; STR$(dc, 0, 4); " "; STR$(al, 0, 2); " "; STR$(az, 0, 2)
FOR b = 0 TO 8
  READ n$
  ASTRO n$, al, az, ra, dc
  PRINT n$; " "; STR$(ra, 0, 3); " "; STR$(dc, 0, 3); " "; STR$(al, 0, 2); " "; STR$(az, 0, 2)
NEXT
DATA "Moon", "mercury", "VENUS", "Mars", "Jupiter", "Saturn", "Uranus", "Neptune", "Sun"
ASTRO MOON al, az : a1 = al : b1 = az
ASTRO "moon", al, az
PRINT a1 = al AND b1 = az
ASTRO Andromeda Galaxy al, az, ra, dc
PRINT STR$(ra, 0, 4); " "; STR$(dc, 0, 4)
ASTRO rigil kent al, az, ra, dc
PRINT STR$(ra, 0, 4); " "; STR$(dc, 0, 4)
ASTRO al, az, 5.5, -20
PRINT STR$(al, 0, 3); " "; STR$(az, 0, 3)
ASTRO al, az, 5.5, -20, 1, 1, ra, dc
PRINT STR$(ra, 0, 4); " "; STR$(dc, 0, 4)
ON ERROR SKIP : ASTRO SUNSET al, az
PRINT MM.ERRMSG$
ON ERROR SKIP : ASTRO "Pluto", al, az
PRINT MM.ERRMSG$
ON ERROR SKIP : ASTRO SUN, al, az
PRINT MM.ERRMSG$
ON ERROR SKIP : ASTRO al, az, 5.5
PRINT MM.ERRMSG$
ON ERROR SKIP : ASTRO al, az, 5.5, -20, 1
PRINT MM.ERRMSG$
ON ERROR SKIP : ASTRO SUN al
PRINT MM.ERRMSG$
ON ERROR SKIP : ASTRO SUN al, 3
PRINT MM.ERRMSG$
ON ERROR SKIP : ASTRO SUN al, az, ra, k$
PRINT MM.ERRMSG$; " "; STR$(al, 0, 2)
ON ERROR SKIP : STAR al, az, 5.5, -20
PRINT MM.ERRMSG$
