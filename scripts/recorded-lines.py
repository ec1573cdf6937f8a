#!/usr/bin/env python3
"""Writes the recorded lines: a fixed set of expressions, one a line, that
covers what the main input takes in every number set and numeral system.

Usage: recorded-lines.py [COUNT] [SEED]

The same COUNT and SEED always give the same lines. scripts/compare-results.sh
feeds them to `calculate_lines --full` of two builds in every setting and
compares the outputs byte for byte, so a change meant to keep every result
proves it.

The lines mix hand-written cases (corners of every mode, errors with their
spans, long lines) with random ones built from every function name, operator
word, number form and constant, including names whose letters are hexadecimal
digits and digits outside bases 2 and 8.
"""
import random
import sys

FUNCTIONS = [
    "arccoth", "arccotgh", "arccotg", "arccot", "arctanh", "arctgh", "arctan", "arctg", "coth",
    "cotgh", "cotan", "cotg", "tanh", "tgh", "tan", "tg", "arcsinh", "arcsin", "arccosh", "arccos",
    "sinh", "cosh", "sin", "cos", "abs", "sign", "logy", "log", "ln", "sqrt", "sqr", "deg", "dms",
    "rnd", "gamma", "sec", "csc", "exp",
]
WORDS = ["div", "mod", "nad", "xor", "and", "or"]
VARIABLES = ["x", "y", "ab", "e1"]
CONSTANTS = ["$pi", "$e", "$c", "$nothing"]

FIXED = r"""
0
1+2
2^10
1/3
-5
0^(-1)
0^(-2)
0^0
3!%
5!
170!
171!
2^40
2^64
2^63
7FFFFFFFFFFFFFFF
20000000000000
2^3E
1e20
1E20
2.5e-3
1e-19
0.1^19
175284.232^3
2^64/3
6/(1/3)
tan(90)
tan(270)
sec(90)
cotg(180)
sin(180)
cotg(90)
tan(100)
tan(45)
cos(90)
csc(0)
csc(180)
6 xor 3
6 x or 3
(-(13 x or 189) a n d 800)
1 div 3
7 mod 3
5 nad 2
12 and 10
12 or 3
cos0
cos(0)
abs(-5)
cosh(1)
cotg(45)
csc(30)
deg(1)
dms(1.5)
exp(1)
arcsin(0.5)
arccos(0.5)
abs(3+j4)
102
89
FF
ff.8
1 0110
j101
101j
3+j4
(1+j)^2
j^2
e^(j*$pi)
x*y
2x+ab
e1*2
$pi*2
$e
$nothing
sqrt(-1)
ln(0)
log(-1)
(1+2
1+2)
())(
(1)(2
1 + 2 )
( 1 + 2
1++2
*3
2**3
a#b
70000+1
4/1
3/0
10 mod 0
1.5 div 1
""".strip("\n").split("\n")


def number(rnd):
    k = rnd.random()
    if k < 0.3:
        return str(rnd.randint(0, 99))
    if k < 0.55:
        return "%d.%d" % (rnd.randint(0, 999), rnd.randint(0, 999))
    if k < 0.65:
        return "%de%d" % (rnd.randint(1, 9), rnd.randint(-25, 25))
    if k < 0.72:
        return "%d.%dE%d" % (rnd.randint(1, 9), rnd.randint(0, 99), rnd.randint(-5, 5))
    if k < 0.8:
        return "%X" % rnd.randint(0, 0xFFFFFFFF)
    if k < 0.86:
        return "".join(rnd.choice("01") for _ in range(rnd.randint(1, 20)))
    if k < 0.9:
        return "".join(rnd.choice("0123456789") for _ in range(rnd.randint(10, 24)))
    return str(rnd.randint(100, 99999))


def operand(rnd, depth):
    k = rnd.random()
    if depth < 3 and k < 0.25:
        return "(" + expression(rnd, depth + 1) + ")"
    if depth < 3 and k < 0.45:
        name = rnd.choice(FUNCTIONS)
        return name + "(" + expression(rnd, depth + 1) + ")"
    if k < 0.5:
        return rnd.choice(VARIABLES)
    if k < 0.55:
        return rnd.choice(CONSTANTS)
    if k < 0.6:
        return "(-" + number(rnd) + ")"
    if k < 0.63:
        return "j" + number(rnd)
    if k < 0.66:
        return number(rnd) + rnd.choice(["!", "%", "^2", "^(-1)"])
    return number(rnd)


def expression(rnd, depth=0):
    parts = [operand(rnd, depth)]
    for _ in range(rnd.randint(0, 3 if depth else 5)):
        k = rnd.random()
        if k < 0.7:
            op = rnd.choice(["+", "-", "*", "/", "^", ""])
        elif k < 0.9:
            op = " " + rnd.choice(WORDS) + " "
        else:
            word = rnd.choice(WORDS)
            cut = rnd.randint(1, len(word) - 1) if len(word) > 1 else 1
            op = " " + word[:cut] + " " + word[cut:] + " "
        parts.append(op)
        parts.append(operand(rnd, depth))
    return "".join(parts)


def blanks(rnd, text):
    out = []
    for ch in text:
        out.append(ch)
        if rnd.random() < 0.05:
            out.append(" ")
    return "".join(out)


def long_lines():
    yield "+".join(["1"] * 16384)
    yield "+".join(["1"] * 16383)
    yield "+".join(["1"] * 20000)
    yield "sin(" * 2000 + "1" + ")" * 2000
    yield "(" * 3000 + "2" + ")" * 3000
    yield "*".join(["x"] * 5000)


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 6000
    seed = int(sys.argv[2]) if len(sys.argv) > 2 else 38
    rnd = random.Random(seed)
    lines = list(FIXED)
    for _ in range(count):
        text = expression(rnd)
        if rnd.random() < 0.2:
            text = blanks(rnd, text)
        if rnd.random() < 0.05:
            pos = rnd.randint(0, len(text))
            text = text[:pos] + rnd.choice("()*/^!%.,#?$") + text[pos:]
        lines.append(text)
    lines.extend(long_lines())
    sys.stdout.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
