"""Nodal analysis of the tone network and the bilinear transform of its transfer function.

D(s) is the determinant of the nodal admittance matrix of the nodes other than the driven
node and ground, N(s) the same determinant with the output node's column replaced by the
currents that the driven node pushes into its neighbours (Cramer's rule, V(IN) = 1).
Each position-dependent resistor enters as a conductance symbol, so the elimination runs
fraction-free over a polynomial ring; the determinants are then affine in every such
conductance, and multiplying by the product of those resistances turns each g into 1 and
each missing g into the resistance itself, a polynomial in the positions. A potentiometer
part of zero resistance thus needs no special case.
"""

from fractions import Fraction

import sympy
from sympy.polys.domains import QQ
from sympy.polys.rings import ring

import tone_network as net

ORDER = 6  # order of D(s); the bilinear transform multiplies through by (1 + 1/z)^ORDER


def _exact(text):
    return sympy.Rational(text)


def _bareiss_det(rows):
    """Fraction-free determinant of a square matrix of polynomial-ring elements."""
    a = [list(r) for r in rows]
    n = len(a)
    sign = 1
    previous = a[0][0].ring.one
    for k in range(n - 1):
        if not a[k][k]:
            swap = next((i for i in range(k + 1, n) if a[i][k]), None)
            if swap is None:
                return a[0][0].ring.zero
            a[k], a[swap] = a[swap], a[k]
            sign = -sign
        for i in range(k + 1, n):
            for j in range(k + 1, n):
                a[i][j] = (a[i][j] * a[k][k] - a[i][k] * a[k][j]).exquo(previous)
        previous = a[k][k]
    return sign * a[n - 1][n - 1]


def analog_transfer_function():
    """Returns (N, D) as polynomials in s, q, pm, pt, pv over QQ, unnormalised."""
    unit = _exact(net.IMPEDANCE_UNIT)
    variable_resistors = [r for r in net.RESISTORS if r[4].strip() != "1"]
    g_names = ["g_" + r[0] for r in variable_resistors]
    g_ring, *g_gens = ring(",".join(g_names + ["s"]), QQ)
    s_g = g_gens[-1]
    g_of = dict(zip((r[0] for r in variable_resistors), g_gens))

    nodes = []
    for element in net.RESISTORS + net.CAPACITORS:
        for node in element[1:3]:
            if node not in (net.DRIVEN_NODE, net.GROUND_NODE) and node not in nodes:
                nodes.append(node)
    index = {name: i for i, name in enumerate(nodes)}
    n = len(nodes)
    matrix = [[g_ring.zero] * n for _ in range(n)]
    drive = [g_ring.zero] * n

    def stamp(node_a, node_b, admittance):
        for here, there in ((node_a, node_b), (node_b, node_a)):
            if here in index:
                matrix[index[here]][index[here]] += admittance
                if there in index:
                    matrix[index[here]][index[there]] -= admittance
                elif there == net.DRIVEN_NODE:
                    drive[index[here]] += admittance

    for name, node_a, node_b, ohms, term in net.RESISTORS:
        if name in g_of:
            admittance = g_of[name]
        else:
            admittance = g_ring(unit / _exact(ohms))
        stamp(node_a, node_b, admittance)
    for _name, node_a, node_b, farads in net.CAPACITORS:
        stamp(node_a, node_b, g_ring(_exact(farads) * unit) * s_g)

    d_g = _bareiss_det(matrix)
    out = index[net.OUTPUT_NODE]
    replaced = [row[:out] + [drive[i]] + row[out + 1:] for i, row in enumerate(matrix)]
    n_g = _bareiss_det(replaced)

    p_ring, s, *positions = ring(",".join(("s",) + net.POSITIONS), QQ)
    symbols = {name: sympy.Symbol(name) for name in net.POSITIONS}
    resistances = []
    for r in variable_resistors:
        term = sympy.sympify(r[4], locals=symbols)
        resistances.append(p_ring.from_expr(term * _exact(r[3]) / unit))

    def to_positions(poly):
        result = p_ring.zero
        for exponents, coefficient in poly.terms():
            *g_exp, s_exp = exponents
            assert all(e <= 1 for e in g_exp), "determinant is not affine in a conductance"
            term = p_ring(coefficient) * s**s_exp
            for present, resistance in zip(g_exp, resistances):
                if not present:
                    term *= resistance
            result += term
        return result

    return to_positions(n_g), to_positions(d_g), p_ring


def coefficients_in_s(poly):
    """Splits a polynomial in (s, positions...) into {power of s: {position exponents: Fraction}}."""
    out = {}
    for exponents, coefficient in poly.terms():
        s_exp, *position_exp = exponents
        out.setdefault(s_exp, {})[tuple(position_exp)] = Fraction(int(coefficient.numerator),
                                                                  int(coefficient.denominator))
    return out


def bilinear_matrix():
    """M[j][k]: coefficient of z^-k in (1 - 1/z)^j (1 + 1/z)^(ORDER - j)."""
    def times(p, sign):
        return [a + sign * b for a, b in zip(p + [0], [0] + p)]

    result = []
    for j in range(ORDER + 1):
        p = [1]
        for _ in range(j):
            p = times(p, -1)
        for _ in range(ORDER - j):
            p = times(p, 1)
        result.append(p)
    return result


def digital_factors(by_power):
    """For each k and monomial, the polynomial in fs of its factor in the k-th digital coefficient.

    Factor = sum_j gamma_j (2 fs)^j M(j, k): its fs^j coefficient is gamma_j 2^j M(j, k).
    Returns {k: {monomial: [c_0 .. c_ORDER]}} with exact Fractions.
    """
    m = bilinear_matrix()
    monomials = sorted({mono for terms in by_power.values() for mono in terms})
    table = {}
    for k in range(ORDER + 1):
        table[k] = {}
        for mono in monomials:
            table[k][mono] = [by_power.get(j, {}).get(mono, Fraction(0)) * 2**j * m[j][k]
                              for j in range(ORDER + 1)]
    return table
