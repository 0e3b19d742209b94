#!/usr/bin/env python3
"""Random BASIC programs for differential runs of two basrun builds.

Each program is a chain of small pieces (FOR/NEXT loops, arrays and their neighbours,
SUB and FUNCTION calls, GOSUB, string building, exact integers, ON ERROR SKIP) written
the way board programs are, each printing its values and checksums. The output depends
only on the seed, never on the clock, so two builds of the interpreter must print the
same text, give the same errors and end with the same exit code.

    tests/fuzz/gen_programs.py --count N --seed S OUT_DIR     writes OUT_DIR/pNNNNN.bas
    tests/fuzz/run-diff BASRUN_A BASRUN_B DIR...               runs and compares them

This is a tool, not a test: it is not run by ./test.sh.
"""
import argparse
import os
import random


class Program:
    """The main code and the routines of one program, with a supply of fresh names."""

    def __init__(self, rng):
        self.rng = rng
        self.main = []
        self.routines = []
        self.serial = 0
        self.base = rng.choice([0, 0, 1])

    def fresh(self, stem):
        self.serial += 1
        return "%s%d" % (stem, self.serial)

    def emit(self, *lines):
        self.main.extend(lines)

    def routine(self, *lines):
        self.routines.extend(lines)

    def text(self):
        head = ["OPTION BASE %d" % self.base] if self.base else []
        return "\n".join(head + self.main + ["END"] + self.routines) + "\n"


def pick(rng, *items):
    return rng.choice(items)


# ---- numeric expressions -------------------------------------------------------

def num_expr(rng, names, depth=0, integer=False):
    """An expression over names that cannot divide by zero or overflow a float."""
    if depth > 2 or rng.random() < 0.3:
        if names and rng.random() < 0.6:
            return rng.choice(names)
        if integer or rng.random() < 0.6:
            return str(rng.randint(-20, 40))
        return pick(rng, "0.5", "1.25", "2.5", "-3.75", "1E3", "0.1")
    a = num_expr(rng, names, depth + 1, integer)
    b = num_expr(rng, names, depth + 1, integer)
    ops = ["+", "-", "*", "+", "-"]
    form = rng.randint(0, 9)
    if form <= 4:
        return "(%s %s %s)" % (a, rng.choice(ops), b)
    if form == 5:
        return "(%s MOD %d)" % (a, rng.randint(2, 9))
    if form == 6:
        return "(%s \\ %d)" % (a, rng.randint(1, 7))
    if form == 7 and not integer:
        return pick(rng, "ABS(%s)" % a, "INT(%s / 3)" % a, "SGN(%s)" % a, "(%s / 4)" % a,
                    "FIX(%s * 0.7)" % a, "SQR(ABS(%s))" % a, "MAX(%s, %s)" % (a, b))
    if form == 8:
        return "(%s %s %s)" % (a, pick(rng, "AND", "OR", "XOR"), b)
    return "(%s %s %s)" % (a, pick(rng, "=", "<>", "<", ">=", ">"), b)


# ---- FOR/NEXT -------------------------------------------------------------------

def frag_for(p):
    rng = p.rng
    kind = rng.choice(["float", "pct", "dimint"])
    v = p.fresh("i")
    if kind == "pct":
        v += "%"
    elif kind == "dimint":
        p.emit("DIM INTEGER %s" % v)
    integer = kind != "float"
    s, c, lim = p.fresh("s"), p.fresh("c"), p.fresh("lim")
    start = rng.randint(-5, 5)
    step = rng.choice([1, 1, 2, 3, -1, -2, 5] + ([0.5, -0.25, 0.1, 1.5] if not integer else []))
    count = rng.randint(0, 12)
    end = start + step * count + pick(rng, 0, 0, 0.5 * (1 if step > 0 else -1), -step)
    if not integer:
        end = round(end, 3)
    else:
        end = int(end)
    p.emit("%s = 0 : %s = 0 : %s = %s" % (s, c, lim, end))
    step_text = "" if step == 1 and rng.random() < 0.5 else " STEP %s" % step
    p.emit("FOR %s = %d TO %s%s" % (v, start, lim, step_text))
    body = ["  %s = %s + %s * 3 + %s" % (s, s, v, c), "  %s = %s + 1" % (c, c)]
    r = rng.random()
    if r < 0.2:
        body.append("  IF %s > %d THEN EXIT FOR" % (c, rng.randint(1, 8)))
    elif r < 0.3:
        body.append("  %s = %s + 100" % (lim, lim))   # the limit was taken at the start
    elif r < 0.4 and integer:
        body.append("  IF %s = 2 THEN %s = %s + %s" % (c, v, v, step))  # the body moves the variable
    nested = rng.random() < 0.5
    if nested:
        w = p.fresh("j") + pick(rng, "", "%")
        body.append("  FOR %s = %s TO %s STEP %s" % (w, pick(rng, "1", v, "-2"),
                                                     pick(rng, "3", "%s + 2" % v, "0"),
                                                     pick(rng, "1", "2", "-1")))
        body.append("    %s = %s + %s * %s" % (s, s, w, pick(rng, "1", "0.5", v)))
        if rng.random() < 0.3:
            body.append("    IF %s > 50 THEN EXIT FOR" % s)
    p.emit(*body)
    if nested:
        close = rng.choice(["NEXT %s, %s" % (w, v), "NEXT : NEXT", "NEXT %s : NEXT %s" % (w, v),
                            "NEXT\nNEXT"])
        p.emit(close)
    else:
        p.emit(pick(rng, "NEXT", "NEXT %s" % v))
    p.emit("PRINT \"for\"; %s; %s; %s" % (s, c, v))


def frag_while(p):
    """A loop counted by a variable changed inside a DO and an expression chain."""
    rng = p.rng
    names = [p.fresh("n") + pick(rng, "", "%") for _ in range(3)]
    for n in names:
        p.emit("%s = %d" % (n, rng.randint(-9, 9)))
    k = p.fresh("k")
    p.emit("%s = 0" % k)
    p.emit("DO WHILE %s < %d" % (k, rng.randint(3, 15)))
    for n in names:
        p.emit("  %s = %s" % (n, num_expr(rng, names + [k], integer=n.endswith("%"))))
        p.emit("  IF ABS(%s) > 1E6 THEN %s = %s MOD 1000" % (n, n, n))
    p.emit("  %s = %s + 1" % (k, k))
    p.emit("LOOP")
    p.emit("PRINT \"do\"; " + "; ".join(names))


# ---- arrays ---------------------------------------------------------------------

def frag_array(p):
    rng = p.rng
    lo = p.base
    kind = rng.choice(["", "%", "$", "int"])
    a = p.fresh("a") + ("%" if kind == "%" else "$" if kind == "$" else "")
    n = rng.randint(lo + 2, 12)
    i = p.fresh("x") + pick(rng, "", "%")
    t = p.fresh("t")
    decl = "DIM INTEGER %s(%d)" % (a, n) if kind == "int" else "DIM %s(%d)" % (a, n)
    if kind == "$" and rng.random() < 0.4:
        decl += " LENGTH %d" % rng.randint(5, 40)
    p.emit(decl, "%s = 0" % t)
    span = n + 1 - lo
    idx = rng.choice(["%s" % i, "%d - %s + %d" % (n, i, lo), "(%s * 3) MOD %d + %d" % (i, span, lo),
                      "%s \\ 2 + %d" % (i, lo)])
    if kind == "$":
        val = pick(rng, "CHR$(65 + %s MOD 26)" % i, "STR$(%s * 7)" % i,
                   "%s(%s) + CHR$(97 + %s)" % (a, idx, i))
    else:
        val = pick(rng, "%s * %s - 3" % (i, i), "%s / 2" % i, "%s(%s) + %s * 1.5" % (a, idx, i),
                   "&H7FFFFFFF * %s" % i)
    p.emit("FOR %s = %d TO %d" % (i, lo, n))
    p.emit("  %s(%s) = %s" % (a, idx, val))
    p.emit("NEXT")
    if kind == "$":
        p.emit("FOR %s = %d TO %d : %s = %s + LEN(%s(%s)) * %s + ASC(%s(%s) + \"@\") : NEXT"
               % (i, lo, n, t, t, a, i, i, a, i))
    else:
        p.emit("FOR %s = %d TO %d : %s = %s + %s(%s) * (%s + 1) : NEXT" % (i, lo, n, t, t, a, i, i))
    p.emit("PRINT \"arr\"; %s; %s(%d); %s(%d)" % (t, a, lo, a, n))
    r = rng.random()
    if r < 0.35:
        # out of bounds, caught
        p.emit("ON ERROR SKIP", "%s(%s) = %s(%d)" % (a, pick(rng, str(n + 1), str(lo - 1), "%s + 1" % i),
                                                     a, lo))
        p.emit("PRINT MM.ERRNO; \" \"; MM.ERRMSG$")
    elif r < 0.55:
        m = rng.randint(lo + 1, 15)
        if rng.random() < 0.5:
            p.emit("REDIM PRESERVE %s(%d)" % (a, m))
        else:
            p.emit("ERASE %s" % a, decl.replace("(%d)" % n, "(%d)" % m))
        p.emit("FOR %s = %d TO %d : %s(%s) = %s(%s) %s : NEXT" %
               (i, lo, m, a, i, a, i, "+ \"z\"" if kind == "$" else "+ 1"))
        p.emit("PRINT \"re\"; BOUND(%s()); %s(%d); %s(%d)" % (a, a, lo, a, m))
    elif r < 0.75:
        frag_array_sub(p, a, kind, lo, n)
    if rng.random() < 0.08:
        p.emit("%s(%d) = 1" % (a, n + rng.randint(1, 3)))  # an error that ends the program


def frag_array_sub(p, a, kind, lo, n):
    """The array handed to a SUB that changes it, and to a FUNCTION that sums it."""
    rng = p.rng
    sub, fn = p.fresh("Fill"), p.fresh("Sum")
    q = "q" + ("$" if kind == "$" else "%" if kind == "%" else "")
    j = p.fresh("j")
    val = "STR$(%s) + %s" % (j, q) if kind == "$" else "%s + %s * k" % (q, j)
    arg = '"-"' if kind == "$" else pick(rng, "2", "0.5", "-1")
    p.routine("SUB %s(P%s(), %s, k)" % (sub, "$" if kind == "$" else "%" if kind == "%" else "",
                                        q),
              "  LOCAL %s" % j,
              "  FOR %s = BOUND(P%s(), 0) TO BOUND(P%s()) STEP %d" % (
                  j, "$" if kind == "$" else "%" if kind == "%" else "",
                  "$" if kind == "$" else "%" if kind == "%" else "", rng.randint(1, 3)),
              "    P%s(%s) = %s" % ("$" if kind == "$" else "%" if kind == "%" else "", j, val),
              "  NEXT",
              "  k = k * 2",
              "END SUB")
    sfx = "$" if kind == "$" else "%" if kind == "%" else ""
    p.routine("FUNCTION %s(P%s())" % (fn, sfx),
              "  LOCAL %s, t" % j,
              "  FOR %s = BOUND(P%s(), 0) TO BOUND(P%s())" % (j, sfx, sfx),
              "    t = t + %s" % ("LEN(P$(%s))" % j if kind == "$" else "P%s(%s)" % (sfx, j)),
              "  NEXT",
              "  %s = t" % fn,
              "END FUNCTION")
    kk = p.fresh("kk")
    p.emit("%s = 3" % kk)
    call = rng.choice(["%s %s(), %s, %s" % (sub, a, arg, kk), "%s(%s(), %s, %s)" % (sub, a, arg, kk),
                       "CALL %s %s(), %s, %s" % (sub, a, arg, kk)])
    p.emit(call, "PRINT \"sub\"; %s(%s()); %s; %s(%d)" % (fn, a, kk, a, n))


def frag_array2d(p):
    rng = p.rng
    lo = p.base
    m = p.fresh("m") + pick(rng, "", "%", "$")
    r, c = rng.randint(lo + 1, 5), rng.randint(lo + 1, 6)
    i, j, t = p.fresh("r"), p.fresh("c"), p.fresh("t")
    p.emit("DIM %s(%d, %d)" % (m, r, c), "%s = 0" % t)
    p.emit("FOR %s = %d TO %d" % (i, lo, r), "  FOR %s = %d TO %d" % (j, lo, c))
    if m.endswith("$"):
        p.emit("    %s(%s, %s) = CHR$(64 + %s) + STR$(%s)" % (m, i, j, i, j))
    else:
        p.emit("    %s(%s, %s) = %s * 10 + %s %s" % (m, i, j, i, j, pick(p.rng, "", "- 0.5", "* 2")))
    p.emit("  NEXT %s" % j, "NEXT %s" % i)
    acc = "LEN(%s(%s, %s)) * %s" % (m, i, j, i) if m.endswith("$") else "%s(%s, %s)" % (m, i, j)
    p.emit("FOR %s = %d TO %d : FOR %s = %d TO %d" % (j, lo, c, i, lo, r),
           "  %s = %s * 3 + %s" % (t, t, acc), "  %s = %s MOD 1000003" % (t, t),
           "NEXT %s, %s" % (i, j))
    p.emit("PRINT \"mat\"; %s; %s(%d, %d)" % (t, m, r, c))
    if rng.random() < 0.4:
        p.emit("ON ERROR SKIP", "%s = %s(%d, %s)" % (t, m, pick(rng, r + 1, lo), pick(rng, c + 1, lo - 1)),
               "PRINT MM.ERRMSG$")


# ---- SUB, FUNCTION and GOSUB ------------------------------------------------------

def frag_byref(p):
    """Arguments bound by reference, by value, and aliasing the routine's globals."""
    rng = p.rng
    sub = p.fresh("Bump")
    g, h, s = p.fresh("g"), p.fresh("h") + "%", p.fresh("w") + "$"
    arr = p.fresh("e")
    p.emit("%s = %s : %s = %d : %s = \"%s\"" % (g, pick(rng, "1.5", "2", "-3.5", "7"), h,
                                                rng.randint(-5, 50), s, pick(rng, "ab", "", "xyz")))
    p.emit("DIM %s(4)" % arr, "%s(2) = 5 : %s(3) = 2.5" % (arr, arr))
    ptype = pick(rng, "a", "a%", "a AS INTEGER", "a AS FLOAT")
    pname = ptype.split()[0]
    body = ["  %s = %s * 2 + 1" % (pname, pname),
            "  b$ = b$ + \"!\"",
            "  c = c - 1"]
    if rng.random() < 0.5:
        body.append("  %s = %s + 100" % (g, g))  # the global the caller may have passed
    if rng.random() < 0.4:
        body.append("  %s(2) = %s(2) + 1000" % (arr, arr))
    body.append("  PRINT \"in\"; %s; b$; c; %s" % (pname, g))
    p.routine("SUB %s(%s, b$, c)" % (sub, ptype), *body, "END SUB")
    for _ in range(rng.randint(2, 4)):
        a1 = rng.choice([g, h, "(%s)" % g, "%s + 0" % g, "%s(2)" % arr, "%s(3)" % arr, "7", h,
                         "(%s)" % h])
        a3 = rng.choice([g, h, "%s(2)" % arr, "%s * 1" % h, "3", g])
        args = "%s, %s, %s" % (a1, pick(rng, s, s, "(%s)" % s, s + " + \"\"", "\"k\""), a3)
        p.emit(pick(rng, "%s %s" % (sub, args), "CALL %s %s" % (sub, args),
                    "%s(%s)" % (sub, args)))
        p.emit("PRINT \"out\"; %s; %s; %s; %s(2); %s(3)" % (g, h, s, arr, arr))


def frag_shadow(p):
    """LOCAL names hiding globals, and routines taking turns at the same call level."""
    rng = p.rng
    x, y = p.fresh("v"), p.fresh("u") + "$"
    a, b, c = p.fresh("SA"), p.fresh("SB"), p.fresh("FC")
    lab = p.fresh("lab")
    p.emit("%s = 10 : %s = \"G\"" % (x, y))
    p.routine("SUB %s(%s, %s)" % (a, x, y),
              "  %s = %s + 1 : %s = %s + \"a\"" % (x, x, y, y),
              "  GOSUB %s" % lab if rng.random() < 0.5 else "  PRINT \"A\"; %s; %s" % (x, y),
              "END SUB")
    p.routine("SUB %s" % b,
              "  %s" % pick(rng, "LOCAL %s = -1" % x, "LOCAL %s" % y, "' no locals"),
              "  %s = %s + 5" % (x, x),
              "  GOSUB %s" % lab,
              "END SUB")
    p.routine("FUNCTION %s(n)" % c,
              "  LOCAL %s = n * 3" % x,
              "  %s = %s + LEN(%s)" % (c, x, y),
              "END FUNCTION")
    p.routine("%s:" % lab, "  PRINT \"L\"; %s; \" \"; %s" % (x, y), "  RETURN")
    i = p.fresh("i")
    p.emit("FOR %s = 1 TO %d" % (i, rng.randint(2, 4)))
    calls = ["  %s %s * 2, \"p\" + STR$(%s)" % (a, i, i), "  %s" % b,
             "  PRINT \"C\"; %s(%s)" % (c, i), "  %s %s, %s" % (a, x, y)]
    rng.shuffle(calls)
    p.emit(*calls[:rng.randint(2, 4)])
    p.emit("NEXT", "PRINT \"sh\"; %s; %s" % (x, y))


def frag_recursion(p):
    rng = p.rng
    f = p.fresh("Rec")
    form = rng.randint(0, 3)
    if form == 0:
        p.routine("FUNCTION %s(n)" % f, "  IF n < 2 THEN", "    %s = n" % f, "  ELSE",
                  "    %s = %s(n - 1) + %s(n - 2)" % (f, f, f), "  ENDIF", "END FUNCTION")
        p.emit("PRINT \"fib\"; %s(%d)" % (f, rng.randint(0, 12)))
    elif form == 1:
        p.routine("FUNCTION %s%%(a%%, b%%)" % f, "  IF b%% = 0 THEN %s%% = a%% : EXIT FUNCTION" % f,
                  "  %s%% = %s%%(b%%, a%% MOD b%%)" % (f, f), "END FUNCTION")
        p.emit("PRINT \"gcd\"; %s%%(%d, %d)" % (f, rng.randint(1, 10**12), rng.randint(1, 10**9)))
    elif form == 2:
        p.routine("FUNCTION %s$(s$)" % f, "  IF LEN(s$) <= 1 THEN %s$ = s$ : EXIT FUNCTION" % f,
                  "  %s$ = %s$(MID$(s$, 2)) + LEFT$(s$, 1)" % (f, f), "END FUNCTION")
        p.emit("PRINT \"rev\"; %s$(\"%s\")" % (f, "".join(rng.choice("abcXYZ019 ") for _ in range(rng.randint(0, 20)))))
    else:
        # a SUB that counts down by reference and keeps a STATIC total
        p.routine("SUB %s(n, d)" % f, "  STATIC calls", "  calls = calls + 1",
                  "  IF n > 0 THEN", "    d = d + n", "    %s n - 1, d" % f, "  ENDIF",
                  "  IF n = 0 THEN PRINT \"calls\"; calls", "END SUB")
        d = p.fresh("d")
        p.emit("%s = 0" % d, "%s %d, %s" % (f, rng.randint(0, 10), d), "%s 2, %s" % (f, d),
               "PRINT \"down\"; %s" % d)
    if rng.random() < 0.05:
        g = p.fresh("Deep")
        p.routine("SUB %s(n)" % g, "  %s n + 1" % g, "END SUB")
        p.emit("%s 0" % g)  # too many nested calls: the program ends there


def frag_static(p):
    rng = p.rng
    f = p.fresh("Cnt")
    p.routine("FUNCTION %s(step)" % f, "  STATIC total = 100, s$",
              "  total = total + step", "  s$ = s$ + CHR$(65 + total MOD 26)",
              "  IF LEN(s$) > 8 THEN s$ = MID$(s$, 3)", "  %s = total + LEN(s$)" % f,
              "END FUNCTION")
    i, t = p.fresh("i"), p.fresh("t")
    p.emit("%s = 0" % t, "FOR %s = 1 TO %d : %s = %s + %s(%s) : NEXT" % (i, rng.randint(1, 9), t, t, f, i),
           "PRINT \"st\"; %s; %s(0)" % (t, f))


def frag_gosub(p):
    rng = p.rng
    lab, v, i = p.fresh("G"), p.fresh("gv"), p.fresh("i")
    p.emit("%s = 1" % v, "FOR %s = 1 TO %d" % (i, rng.randint(1, 6)), "  GOSUB %s" % lab,
           "  IF %s > 1000 THEN EXIT FOR" % v, "NEXT", "PRINT \"gs\"; %s" % v)
    p.routine("%s:" % lab, "  %s = %s * 3 + %s" % (v, v, i),
              "  IF %s MOD 2 THEN RETURN" % v, "  %s = %s - 1" % (v, v), "RETURN")


def frag_functions(p):
    """FUNCTIONs of each type in expressions, called in loops with changing arguments."""
    rng = p.rng
    fi, fs, ff = p.fresh("Fi") + "%", p.fresh("Fs") + "$", p.fresh("Ff")
    p.routine("FUNCTION %s(a%%, b)" % fi, "  %s = a%% * 3 + b" % fi, "END FUNCTION")
    p.routine("FUNCTION %s(s$, n)" % fs, "  %s = LEFT$(s$, n) + UCASE$(RIGHT$(s$, 1))" % fs,
              "END FUNCTION")
    p.routine("FUNCTION %s(x) AS FLOAT" % ff if rng.random() < 0.5 else "FUNCTION %s(x)" % ff,
              "  %s = x / 4 + %s(INT(x), x)" % (ff, fi), "END FUNCTION")
    i, t, s = p.fresh("i"), p.fresh("t"), p.fresh("s") + "$"
    p.emit("%s = 0 : %s = \"\"" % (t, s), "FOR %s = 1 TO %d" % (i, rng.randint(2, 10)),
           "  %s = %s + %s(%s, %s / 3) + %s(%s * 1.5)" % (t, t, fi, i, i, ff, i),
           "  %s = %s(%s + \"%s\", %s MOD 4)" % (s, fs, s, pick(rng, "q", "ab", "Zz"), i),
           "NEXT", "PRINT \"fn\"; %s; \" \"; %s; %s(2.5, 1); %s(-1.5)" % (t, s, fi, ff))


# ---- strings --------------------------------------------------------------------

WORDS = ["The quick brown fox", "jumps over", "the lazy dog", "", "a", "MMBasic", "x,y,z", "  pad  "]


def str_expr(rng, names, nums, depth=0):
    if depth > 2 or rng.random() < 0.3:
        if names and rng.random() < 0.6:
            return rng.choice(names)
        return "\"%s\"" % rng.choice(WORDS)
    a = str_expr(rng, names, nums, depth + 1)
    n = rng.choice(nums + [str(rng.randint(0, 6))])
    form = rng.randint(0, 11)
    return [
        "%s + %s" % (a, str_expr(rng, names, nums, depth + 1)),
        "MID$(%s, %s + 1, 3)" % (a, n),
        "MID$(%s, 2)" % a,
        "LEFT$(%s, %s)" % (a, n),
        "RIGHT$(%s, %s)" % (a, n),
        "UCASE$(%s)" % a,
        "LCASE$(%s)" % a,
        "STR$(LEN(%s))" % a,
        "STR$(INSTR(%s, \"o\"))" % a,
        "CHR$(65 + LEN(%s) MOD 26)" % a,
        "STR$(VAL(\"1\" + STR$(%s)) / 2)" % n,
        "STRING$(%s MOD 3, \"%s\") + %s" % (n, rng.choice("*-ab"), a),
    ][form]


def frag_strings(p):
    rng = p.rng
    names = [p.fresh("s") + "$" for _ in range(3)]
    i, h, k = p.fresh("i"), p.fresh("h"), p.fresh("k")
    for n in names:
        p.emit("%s = \"%s\"" % (n, rng.choice(WORDS)))
    p.emit("%s = 0" % h, "FOR %s = 1 TO %d" % (i, rng.randint(2, 12)))
    for n in names:
        p.emit("  %s = %s" % (n, str_expr(rng, names, [i])))
        p.emit("  IF LEN(%s) > 60 THEN %s = RIGHT$(%s, 20)" % (n, n, n))
    a, b = rng.sample(names, 2)
    p.emit("  IF %s %s %s THEN %s = %s + 1" % (a, pick(rng, "<", ">", "=", "<>", "<=", ">="), b, h, h))
    p.emit("  %s = %s + INSTR(%s, %s) + LEN(%s)" % (h, h, a, pick(rng, "\"e\"", b, "MID$(%s, 2, 1)" % b), b))
    p.emit("NEXT")
    # a checksum of the characters, and the strings themselves
    p.emit("FOR %s = 1 TO LEN(%s) : %s = (%s * 31 + ASC(MID$(%s, %s, 1))) MOD 1000003 : NEXT"
           % (k, names[0], h, h, names[0], k))
    p.emit("PRINT \"str\"; %s; \"|\" + %s + \"|\" + %s + \"|\" + %s + \"|\"" % (h, names[0], names[1], names[2]))
    if rng.random() < 0.3:
        big = p.fresh("big") + "$"
        p.emit("%s = STRING$(%d, \"x\")" % (big, rng.randint(200, 255)), "ON ERROR SKIP",
               "%s = %s + %s + \"y\"" % (big, big, pick(rng, "STRING$(60, \"z\")", "%s" % names[0])),
               "PRINT LEN(%s); MM.ERRMSG$" % big)


def frag_string_array(p):
    rng = p.rng
    lo = p.base
    a, i, t = p.fresh("sa") + "$", p.fresh("i"), p.fresh("t") + "$"
    n = rng.randint(lo + 1, 8)
    length = rng.choice([None, 3, 10, 255])
    p.emit("DIM %s(%d)%s" % (a, n, " LENGTH %d" % length if length else ""), "%s = \"\"" % t)
    p.emit("FOR %s = %d TO %d" % (i, lo, n),
           "  %s(%s) = %s" % (a, i, pick(rng, "STRING$(%s + 1, CHR$(97 + %s))" % (i, i),
                                         "\"item\" + STR$(%s)" % i, "%s(%s - 1 + (%s = %d)) + \"+\"" % (a, i, i, lo))),
           "  %s = %s + LEFT$(%s(%s), 2)" % (t, t, a, i), "NEXT")
    p.emit("PRINT \"sarr\"; %s; LEN(%s(%d)); %s(%d)" % (t, a, n, a, n))
    if length and rng.random() < 0.5:
        p.emit("ON ERROR SKIP", "%s(%d) = STRING$(%d, \"q\")" % (a, lo, length + 1), "PRINT MM.ERRMSG$; LEN(%s(%d))" % (a, lo))


# ---- integers -------------------------------------------------------------------

BIG = ["&H7FFFFFFFFFFFFFFF", "9007199254740993", "-9223372036854775807", "&HFFFFFFFF",
       "1234567890123", "&B1011", "&O777", "4611686018427387904", "&H8000000000000000"]


def frag_integers(p):
    rng = p.rng
    a, b, c = p.fresh("ia") + "%", p.fresh("ib") + "%", p.fresh("ic")
    p.emit("%s = %s : %s = %s" % (a, rng.choice(BIG), b, rng.choice(BIG + ["3", "-7", "65537"])))
    p.emit("DIM INTEGER %s = %s" % (c, rng.choice(BIG)))
    exprs = ["%s + %s" % (a, b), "%s - %s" % (a, c), "%s * %d" % (a, rng.randint(2, 99999)),
             "%s AND %s" % (a, b), "%s OR &HFF" % c, "%s XOR %s" % (a, c), "%s >> %d" % (a, rng.randint(0, 63)),
             "%s << %d" % (b, rng.randint(0, 63)), "%s \\ %d" % (a, rng.randint(1, 1000)),
             "%s MOD %d" % (c, rng.randint(1, 1000)), "%s + 0.5" % a, "%s * 1.0" % b, "NOT %s" % a,
             "%s / 2" % c, "%s = %s" % (a, c), "%s + 1 > %s" % (a, a), "-%s" % b, "ABS(%s)" % c,
             "%s + 1E15" % b, "INT(%s / 3)" % a, "%s * %s" % (b, b)]
    chosen = rng.sample(exprs, 6)
    p.emit("PRINT \"int\"; " + "; ".join(chosen))
    p.emit("PRINT HEX$(%s); \" \"; HEX$(%s); \" \"; STR$(%s)" % (rng.choice(chosen[:3]).replace(" / 2", " \\ 2")
                                                              if "/" not in chosen[0] else a, c, b))
    # a hash in a loop keeps every bit
    x, i = p.fresh("hx") + "%", p.fresh("i") + "%"
    p.emit("%s = &H811C9DC5" % x,
           "FOR %s = 1 TO %d" % (i, rng.randint(1, 20)),
           "  %s = ((%s XOR (%s * %d)) * 16777619) AND &HFFFFFFFF" % (x, x, i, rng.randint(1, 255)),
           "  %s = %s + (%s << 13)" % (c, c, x),
           "NEXT", "PRINT \"hash\"; %s; %s" % (x, c))
    if rng.random() < 0.3:
        arr = p.fresh("ai")
        p.emit("DIM INTEGER %s(3)" % arr, "%s(1) = %s : %s(2) = %s(1) - 1 : INC %s(3), %s(2)" % (arr, a, arr, arr, arr, arr),
               "PRINT \"iarr\"; %s(1); %s(2); %s(3); %s(1) = %s" % (arr, arr, arr, arr, a))
    if rng.random() < 0.2:
        p.emit("ON ERROR SKIP", "PRINT %s \\ (%s - %s)" % (a, b, b), "PRINT MM.ERRMSG$")


def frag_mixed(p):
    """Numeric expressions over integer and float variables, with the result's kind printed."""
    rng = p.rng
    names = [p.fresh("m") + pick(rng, "", "%", "") for _ in range(4)]
    for n in names:
        p.emit("%s = %s" % (n, pick(rng, "3", "-2.5", "7.75", "1E2", "0", "123456789", "&HFF")))
    for _ in range(4):
        n = rng.choice(names)
        e = num_expr(rng, names, integer=n.endswith("%"))
        p.emit("%s = %s" % (n, e), "IF ABS(%s) > 1E9 THEN %s = %s / 1E6" % (n, n, n))
    p.emit("PRINT \"mix\"; " + "; ".join(names) + "; STR$(%s / 3, 0, 4)" % names[0])


def frag_on_error(p):
    rng = p.rng
    f = p.fresh("Bad")
    p.routine("FUNCTION %s(n)" % f, "  LOCAL z = n - n", "  %s = n / z" % f, "END FUNCTION")
    i, t = p.fresh("i"), p.fresh("t")
    p.emit("%s = 0" % t, "FOR %s = 1 TO 3" % i,
           "  ON ERROR SKIP %s" % pick(rng, "", "1", "2"),
           "  %s = %s + %s" % (t, t, pick(rng, "%s(%s)" % (f, i), "1 / (%s - 2)" % i, "VAL(\"x\") + %s" % i)),
           "  %s = %s + MM.ERRNO" % (t, t),
           "NEXT", "PRINT \"err\"; %s; MM.ERRNO; \" \"; MM.ERRMSG$" % t)


# ---- statements around the hot paths ------------------------------------------------

def frag_control(p):
    """Block statements, single-line IF, SELECT CASE, INC, CONST, ON GOSUB, READ."""
    rng = p.rng
    i, t, s = p.fresh("i"), p.fresh("t"), p.fresh("z") + "$"
    k = p.fresh("K")
    lab, dat = p.fresh("On"), p.fresh("Dat")
    p.emit("CONST %s = %d" % (k, rng.randint(2, 5)), "%s = 0 : %s = \"\"" % (t, s))
    p.emit("RESTORE %s" % dat)
    p.emit("FOR %s = 1 TO %d" % (i, rng.randint(3, 12)))
    p.emit("  IF %s MOD %s = 0 THEN %s = %s + 1 : %s = %s + \"m\" ELSE INC %s, 2" % (i, k, t, t, s, s, t))
    p.emit("  SELECT CASE %s" % pick(rng, i, "%s * 2" % i, "%s MOD 4" % i),
           "    CASE 1, 3", "      INC %s, \"a\"" % s, "    CASE 4 TO 6", "      LET %s = %s * %s" % (t, t, k),
           "    CASE IS > 9", "      %s = %s - 1" % (t, t), "    CASE ELSE", "      %s = %s + \"e\"" % (s, s),
           "  END SELECT")
    p.emit("  IF %s < 3 THEN" % i, "    %s = %s + 10" % (t, t), "  ELSEIF %s = 5 THEN" % i,
           "    ON %s MOD 3 + 1 GOSUB %sA, %sB, %sC" % (t, lab, lab, lab), "  ELSE",
           "    READ %s" % p.fresh("rd"), "    %s = %s + %s" % (t, t, "rd%d" % p.serial),
           "    IF %s > 100 THEN RESTORE %s" % (t, dat), "  ENDIF")
    p.emit("NEXT")
    n = p.fresh("w")
    p.emit("%s = %d" % (n, rng.randint(0, 6)), "DO", "  %s = %s + 1" % (n, n),
           "  IF %s = 4 THEN CONTINUE DO" % n if rng.random() < 0.3 else "  %s = %s + 0" % (n, n),
           "  %s = %s + %s" % (t, t, n), "LOOP UNTIL %s >= 7" % n,
           "WHILE %s > 3 : %s = %s - 2 : %s = %s + \"w\" : WEND" % (n, n, n, s, s))
    p.emit("PRINT \"ctl\"; %s; \" \"; %s; %s" % (t, s, n))
    p.routine("%sA: %s = %s + 100 : RETURN" % (lab, t, t), "%sB: %s = %s + \"B\" : RETURN" % (lab, s, s),
              "%sC:" % lab, "  %s = %s * 2" % (t, t), "  RETURN")
    p.routine("%s:" % dat, "DATA %s" % ", ".join(str(rng.randint(-9, 99)) for _ in range(6)),
              "DATA 7, 8, 9, 10, 11, 12, 13, 14")


def frag_late_vars(p):
    """Variables first made, or erased, while the statements that read them run again."""
    rng = p.rng
    i, t, v, w = p.fresh("i"), p.fresh("t"), p.fresh("late"), p.fresh("lw") + "$"
    made = rng.randint(1, 4)
    p.emit("%s = 0" % t, "FOR %s = 1 TO 6" % i,
           "  %s = %s + %s * 10 + LEN(%s)" % (t, t, v, w),
           "  IF %s = %d THEN %s = %s : %s = \"abc\"" % (i, made, v, i, w),
           "  IF %s = %d THEN ERASE %s" % (i, rng.randint(made + 1, 6), v), "NEXT",
           "PRINT \"late\"; %s; %s; %s" % (t, v, w))


def frag_call_edges(p):
    """Arguments that alias each other or the routine's globals, converted and refused."""
    rng = p.rng
    s2, fx = p.fresh("Two"), p.fresh("Fx")
    x, y, arr, j = p.fresh("x"), p.fresh("y") + "%", p.fresh("ar"), p.fresh("j")
    p.emit("%s = 2.5 : %s = 3 : DIM %s(20) : %s = 1" % (x, y, arr, j))
    p.emit("FOR %s = %d TO 5 : %s(%s) = %s * 11 : NEXT" % (j, p.base, arr, j, j), "%s = 2" % j)
    p.routine("SUB %s(a%%, b)" % s2, "  a% = a% + 1", "  b = b * 2 + a%",
              "  %s = %s + 1" % (j, j), "  PRINT \"two\"; a%%; b; %s" % j, "END SUB")
    p.routine("FUNCTION %s(a)" % fx, "  a = a + 1", "  %s = a * 10" % fx, "END FUNCTION")
    calls = ["%s %s, %s" % (s2, x, x), "%s %s, %s" % (s2, y, y), "%s %s, %s" % (s2, x, y),
             "%s %s(%s MOD 9 + 1), %s" % (s2, arr, j, j), "%s %s, %s(%s MOD 9 + 1)" % (s2, j, arr, j),
             "%s (%s), %s" % (s2, y, x), "%s %s(%s MOD 9 + 2), %s(%s MOD 9 + 1)" % (s2, arr, j, arr, j),
             "PRINT \"fx\"; %s(%s) + %s; %s" % (fx, x, x, x),
             "PRINT \"fx\"; %s + %s(%s); %s(%s(%s))" % (x, fx, x, fx, fx, y),
             "%s = %s(%s) : PRINT \"fa\"; %s" % (x, fx, x, x)]
    for c in rng.sample(calls, rng.randint(3, 6)):
        p.emit(c, "PRINT \"now\"; %s; %s; %s; %s(2); %s(3); %s(4)" % (x, y, j, arr, arr, arr))
    if rng.random() < 0.3:
        p.emit("ON ERROR SKIP", pick(rng, "%s \"s\", 1" % s2, "%s 1, 2, 3" % s2, "%s %s(), 1" % (s2, arr),
                                      "%s = %s(1, 2)" % (x, fx)),
               "PRINT \"ce\"; MM.ERRMSG$")


def frag_for_edges(p):
    """FOR loops left by GOTO, EXIT SUB and a new FOR on the same variable."""
    rng = p.rng
    i, t, out = p.fresh("i"), p.fresh("t"), p.fresh("Out")
    sub = p.fresh("Find")
    p.emit("%s = 0" % t, "FOR %s = 1 TO %d" % (i, rng.randint(2, 5)),
           "  %s = %s + %s" % (t, t, i), "  IF %s = 2 THEN GOTO %s" % (i, out), "NEXT %s" % i,
           "%s:" % out, "FOR %s = %s TO 0 STEP -1 : %s = %s * 2 + %s : NEXT" % (i, i, t, t, i),
           "PRINT \"fe\"; %s; %s" % (t, i))
    p.routine("FUNCTION %s(n)" % sub, "  LOCAL k", "  FOR k = 1 TO 100",
              "    IF k * k >= n THEN %s = k : EXIT FUNCTION" % sub, "  NEXT", "  %s = -1" % sub,
              "END FUNCTION")
    p.emit("FOR %s = 1 TO %d" % (i, rng.randint(2, 6)), "  %s = %s + %s(%s * 13)" % (t, t, sub, i), "NEXT",
           "PRINT \"fs\"; %s; %s" % (t, i))
    f = p.fresh("f")
    p.emit("%s = 0" % t, "FOR %s = %s TO %s STEP %s" % (f, pick(rng, "0", "1", "-1"), pick(rng, "1", "2", "0.3"),
                                                      pick(rng, "0.1", "0.2", "0.25", "0.05")),
           "  %s = %s + 1" % (t, t), "NEXT", "PRINT \"ff\"; %s; %s" % (t, f))


def frag_fatal(p):
    """An error that ends the program, raised a few calls or turns into a loop."""
    rng = p.rng
    sub, i = p.fresh("Fail"), p.fresh("i")
    bad = rng.choice(["  LOCAL q(3) : q(n) = 1", "  PRINT 1 / (n - %d)" % (rng.randint(2, 5)),
                      "  LOCAL s$ : s$ = \"a\" + n", "  IF n > 3 THEN ERROR \"stop at \" + STR$(n)",
                      "  PRINT MID$(\"abc\", n - 3)", "  PRINT CHR$(n * 80)"])
    kind = pick(rng, "SUB", "FUNCTION")
    p.routine("%s %s(n)" % (kind, sub), "  PRINT \"f\"; n;", bad, "END " + kind)
    p.emit("FOR %s = 1 TO 9" % i, ("  %s %s" if kind == "SUB" else "  PRINT %s(%s)") % (sub, i), "NEXT")


def frag_string_alias(p):
    """Strings built from themselves, changed through MID$ and by a SUB that also reads them."""
    rng = p.rng
    a, b = p.fresh("sa") + "$", p.fresh("sb") + "$"
    arr, i, sub = p.fresh("sv") + "$", p.fresh("i"), p.fresh("Grow")
    lo = p.base
    p.emit("%s = \"%s\" : %s = \"%s\"" % (a, rng.choice(WORDS[:3]), b, rng.choice(WORDS)),
           "DIM %s(4)" % arr)
    p.routine("SUB %s(x$, y$)" % sub, "  x$ = x$ + LEFT$(%s, 2)" % a, "  y$ = MID$(x$, 2, 3) + y$",
              "  PRINT \"g\"; x$; \"/\"; y$; \"/\"; %s" % a, "END SUB")
    steps = ["%s = LEFT$(%s, 3) + %s" % (a, a, a), "%s = %s + %s" % (b, b, a),
             "%s = MID$(%s, 2) + RIGHT$(%s, 1)" % (a, a, a),
             "MID$(%s, 2, 1) = \"#\"" % a, "MID$(%s, 1) = %s" % (a, b),
             "%s(%s) = %s(%s - 1 + (%s = %d)) + %s" % (arr, i, arr, i, i, lo, pick(rng, a, "CHR$(48 + %s)" % i)),
             "%s %s, %s" % (sub, a, b), "%s %s(%s), %s" % (sub, arr, i, a), "%s %s, %s" % (sub, a, a),
             "%s = %s(%s) + %s" % (a, arr, i, b), "IF LEN(%s) > 80 THEN %s = RIGHT$(%s, 9)" % (a, a, a),
             "IF LEN(%s) > 80 THEN %s = LEFT$(%s, 11)" % (b, b, b)]
    p.emit("FOR %s = %d TO 4" % (i, lo))
    for st in rng.sample(steps, rng.randint(3, 7)):
        p.emit("  " + st)
    p.emit("  IF LEN(%s) > 80 THEN %s = RIGHT$(%s, 9)" % (a, a, a),
           "  IF LEN(%s) > 80 THEN %s = LEFT$(%s, 11)" % (b, b, b),
           "  IF LEN(%s(%s)) > 80 THEN %s(%s) = \"\"" % (arr, i, arr, i), "NEXT")
    p.emit("PRINT \"sal\"; %s; \"/\"; %s; \"/\"; %s(4); %s(%d) < %s; UCASE$(%s) = %s"
           % (a, b, arr, arr, lo, a, b, b))


def frag_arg_lists(p):
    """Argument lists with nested calls, commas in strings and a loop variable passed on."""
    rng = p.rng
    f, sub, i, t = p.fresh("Ag"), p.fresh("Ac"), p.fresh("i"), p.fresh("t")
    p.routine("FUNCTION %s(a, s$, b)" % f, "  %s = a * 100 + LEN(s$) * 10 + b" % f,
              "  %s" % pick(rng, "a = a + 1", "b = b + 1", "s$ = \"\""), "END FUNCTION")
    p.routine("SUB %s(n, m)" % sub, "  n = n + %s" % pick(rng, "1", "0", "m"), "END SUB")
    p.emit("%s = 0" % t, "FOR %s = 1 TO 8" % i,
           "  %s = %s + %s(MAX(%s, 2), MID$(\"a,b,c\", %s, 3) + \",\", %s(%s, \"(\", 1))"
           % (t, t, f, i, i, f, i),
           "  %s %s, %s" % (pick(rng, sub, "CALL " + sub), pick(rng, i, "(%s)" % i, t), pick(rng, "1", i)),
           "  %s = %s + %s(%s, \"x\", %s)" % (t, t, f, i, pick(rng, i, t, "0")),
           "  IF %s > 1E9 THEN %s = 0" % (t, t), "NEXT", "PRINT \"al\"; %s; %s" % (t, i))


def frag_hot(p):
    """Many turns of one loop body (calls, elements, strings), so that whatever the
    interpreter remembers about a statement after its first runs is used at length."""
    rng = p.rng
    lo = p.base
    n = rng.choice([50, 200, 1000])
    i, t, s = p.fresh("i") + pick(rng, "", "%"), p.fresh("t"), p.fresh("hs") + "$"
    a, b = p.fresh("ha") + pick(rng, "", "%"), p.fresh("hb") + "$"
    sub, fn = p.fresh("HotS"), p.fresh("HotF")
    size = rng.randint(5, 40)
    p.emit("DIM %s(%d), %s(%d)" % (a, size, b, 4), "%s = 0 : %s = \"\"" % (t, s))
    p.routine("SUB %s(x, y$, z)" % sub,
              "  %s" % pick(rng, "LOCAL k = x MOD 7", "STATIC k", "LOCAL k$ = y$"),
              "  x = x + 1", "  z = z + LEN(y$)",
              "  IF x MOD %d = 0 THEN y$ = LEFT$(y$ + \"%s\", 6)" % (rng.randint(2, 9), pick(rng, "q", "rs")),
              "END SUB")
    p.routine("FUNCTION %s(v, w%%)" % fn, "  %s = v * 2 - w%% + %s" % (fn, pick(rng, "0", "0.5", "k")),
              "  IF w%% MOD 3 = 0 THEN %s = %s + %s(%d)" % (fn, fn, a, lo), "END FUNCTION")
    body = ["  %s(%s MOD %d + %d) = %s(%s MOD %d + %d) + %s" % (a, i, size + 1 - lo, lo, a, i, size + 1 - lo, lo,
                                                           pick(rng, i, "1", "%s \\ 3" % i)),
            "  %s = %s + %s(%s, %s)" % (t, t, fn, i, pick(rng, i, "%s MOD 7" % i)),
            "  %s %s, %s(%s MOD 4 + %d), %s" % (sub, pick(rng, t, "(%s)" % t, "%s(%d)" % (a, lo)),
                                               b, i, lo, t),
            "  %s = RIGHT$(%s + MID$(\"abcdefghij\", %s MOD 10 + 1, 2), 12)" % (s, s, i),
            "  IF %s > 1E12 THEN %s = %s / 7" % (t, t, t),
            "  IF INSTR(%s, \"ab\") THEN %s = %s + 1" % (s, t, t)]
    rng.shuffle(body)
    p.emit("FOR %s = 1 TO %d" % (i, n), *body[:rng.randint(3, 6)], "NEXT")
    k = p.fresh("k")
    p.emit("FOR %s = %d TO %d : %s = (%s * 7 + %s(%s)) MOD 1000003 : NEXT" % (k, lo, size, t, t, a, k))
    p.emit("PRINT \"hot\"; %s; \" \"; %s; \" \"; %s(%d)" % (t, s, b, lo))


def frag_neighbours(p):
    """Elements whose index is a name or number with + - or * and another (A(J + 1),
    L(I - 1, J - 1), A(N - J), A(J * 2)): read and written in loops of float and integer
    names, floats that round, edges one past the end, and a name that holds a string."""
    rng = p.rng
    lo = p.base
    kind = rng.choice(["", "%", "$", "int"])
    sfx = "%" if kind == "%" else "$" if kind == "$" else ""
    a = p.fresh("nb") + sfx
    n = rng.randint(lo + 4, 14)
    j = p.fresh("j") + pick(rng, "", "", "%")
    m = p.fresh("m") + pick(rng, "", "%")
    t = p.fresh("t")
    decl = "DIM INTEGER %s(%d)" % (a, n) if kind == "int" else "DIM %s(%d)" % (a, n)
    p.emit(decl, "%s = 0 : %s = %d" % (t, m, rng.randint(1, 3)))
    p.emit("FOR %s = %d TO %d : %s(%s) = %s : NEXT" % (
        j, lo, n, a, j, "STR$(%s * 3 MOD 7)" % j if kind == "$" else "(%s * 7) MOD %d - 2" % (j, n)))
    idx = lambda: rng.choice(["%s + 1" % j, "%s - 1" % j, "%s + %s" % (j, m), "%s - %s" % (j, m),
                              "%d - %s" % (n + lo, j), "%s * 2" % j, "2 * %s" % j, "%s * %s" % (m, j),
                              "%s + 0.5" % j, "%s - 1.5" % j, "%s * 1.5" % j, "%s + %s" % (m, j)])
    lo_j, hi_j = lo + rng.randint(0, 1), n - rng.randint(0, 2)
    step = pick(rng, "", "", " STEP 0.5", " STEP 2")
    r, w = idx(), idx()
    if kind == "$":
        body = ["  %s(%s) = LEFT$(%s(%s) + %s(%s), 9)" % (a, w, a, r, a, j),
                "  IF %s(%s) > %s(%s) THEN %s = %s + 1" % (a, r, a, j, t, t)]
    else:
        body = ["  %s(%s) = %s(%s) + %s(%s) %s" % (a, w, a, r, a, j, pick(rng, "", "* 0.5", "+ 1", "- " + j)),
                "  IF %s(%s) > %s(%s) THEN %s = %s + %s(%s)" % (a, r, a, j, t, t, a, r),
                "  %s = %s + %s(%s) * %s" % (t, t, a, idx(), pick(rng, "1", j, "0.25"))]
    p.emit("FOR %s = %d TO %d%s" % (j, lo_j, hi_j, step))
    for line in body:
        p.emit("  ON ERROR SKIP", line, "  IF MM.ERRNO THEN PRINT \"nbe\"; %s; \" \"; MM.ERRMSG$" % j)
    p.emit("NEXT")
    acc = "LEN(%s(%s))" % (a, j) if kind == "$" else "%s(%s)" % (a, j)
    p.emit("FOR %s = %d TO %d : %s = %s * 3 + %s : NEXT" % (j, lo, n, t, t, acc))
    p.emit("PRINT \"nb\"; %s" % t)
    if rng.random() < 0.3:
        # a 2-D table from its neighbours
        g = p.fresh("g") + pick(rng, "", "%")
        i2, j2 = p.fresh("r"), p.fresh("c")
        size = rng.randint(3, 7)
        p.emit("DIM %s(%d, %d)" % (g, size, size),
               "FOR %s = %d TO %d : %s(%s, %d) = %s : %s(%d, %s) = 1 : NEXT" % (i2, lo, size, g, i2, lo, i2, g, lo, i2),
               "FOR %s = %d TO %d : FOR %s = %d TO %d" % (i2, lo + 1, size, j2, lo + 1, size),
               "  %s(%s, %s) = (%s(%s - 1, %s - 1) + %s(%s - 1, %s) * %s + %s(%s, %s - 1)) MOD 1009" % (
                   g, i2, j2, g, i2, j2, g, i2, j2, pick(rng, "1", "2", "0.5"), g, i2, j2),
               "NEXT : NEXT",
               "PRINT \"nb2\"; %s(%d, %d); %s(%d, %d)" % (g, size, size, g, size, lo + 1))
    if rng.random() < 0.2:
        # the index name holds a string inside a SUB
        sub = p.fresh("NbS")
        p.routine("SUB %s" % sub, "  LOCAL %s AS STRING" % j.rstrip("%"), "  %s = \"2\"" % j.rstrip("%"),
                  "  ON ERROR SKIP", "  %s = %s(%s + 1)" % (t, a, j.rstrip("%")), "  PRINT \"nbs\"; MM.ERRMSG$",
                  "END SUB")
        p.emit("FOR %s = 1 TO 2 : %s : NEXT" % (m.rstrip("%") + "k", sub))


FRAGMENTS = [frag_for, frag_for, frag_while, frag_array, frag_array, frag_array2d, frag_byref,
             frag_byref, frag_shadow, frag_recursion, frag_static, frag_gosub, frag_functions,
             frag_strings, frag_strings, frag_string_array, frag_integers, frag_mixed,
             frag_on_error, frag_control, frag_late_vars, frag_call_edges, frag_call_edges,
             frag_for_edges, frag_string_alias, frag_string_alias, frag_arg_lists, frag_hot,
             frag_hot, frag_neighbours, frag_neighbours]

TRACEABLE = [frag_for, frag_while, frag_array2d, frag_strings, frag_string_array, frag_integers,
             frag_mixed, frag_control, frag_late_vars, frag_gosub, frag_byref,
             frag_string_alias]


def make_program(seed):
    rng = random.Random(seed)
    p = Program(rng)
    p.emit("' generated, seed %d" % seed)
    for _ in range(rng.randint(3, 8)):
        frag = rng.choice(FRAGMENTS)
        # TRACE shows each statement's line as it runs. Only pieces that call no FUNCTION
        # run under it, and a PRINT ends the trace's open line: a FUNCTION running for
        # over 20 ms writes out the console's open line, so when it does depends on load.
        traced = frag in TRACEABLE and rng.random() < 0.05
        if traced:
            p.emit("TRACE ON")
        frag(p)
        if traced:
            p.emit("TRACE OFF", "PRINT")
    if rng.random() < 0.1:
        frag_fatal(p)
    return p.text()


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--count", type=int, default=100)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("out_dir")
    args = ap.parse_args()
    os.makedirs(args.out_dir, exist_ok=True)
    for k in range(args.count):
        seed = args.seed + k
        with open(os.path.join(args.out_dir, "p%06d.bas" % seed), "w") as f:
            f.write(make_program(seed))


if __name__ == "__main__":
    main()
