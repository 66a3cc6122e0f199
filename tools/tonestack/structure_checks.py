"""Checks the derived tone-network polynomials against the structure the circuit must show.

Every check raises StructureError on a mismatch, so that no table is written from a wrong
derivation. The published figures are: the DC values, the factored form of the top
coefficients, the analog coefficients at the reference setting and the digital ones at 48 kHz.
"""

from fractions import Fraction

import sympy


class StructureError(Exception):
    pass


REFERENCE = {"q": Fraction(1, 2), "pm": Fraction(1, 2), "pt": Fraction(1, 2), "pv": Fraction(1, 4)}

# D(s) normalised to alpha0 = 1 at the reference setting, s in rad/s: alpha1 .. alpha6.
REFERENCE_ALPHA = ("1.882054e-03", "6.642657e-07", "8.252096e-11", "3.520481e-15",
                   "4.843267e-20", "2.060358e-25")
# N(s) / alpha0 at the reference setting: pv*beta0 .. pv*beta5.
REFERENCE_BETA = ("1.711276e-01", "2.338306e-04", "5.763863e-08", "4.870568e-12",
                  "1.793887e-16", "2.828219e-21")
# Digital coefficients at 48 kHz, reference setting, divided by A0.
DIGITAL_RATE = 48000
DIGITAL_A = ("1", "-3.351857787", "4.141686941", "-2.197894183", "0.382677404",
             "0.027261237", "-0.001805127")
DIGITAL_PV_B = ("4.618462e-02", "-1.300810e-01", "9.280024e-02", "6.294649e-02",
                "-1.265399e-01", "6.714036e-02", "-1.243914e-02")


def _frac(value):
    value = sympy.Rational(value)
    return Fraction(int(value.p), int(value.q))


def _agrees_to_digits(value, text):
    """True when value rounds to the decimal text given, to the last digit shown."""
    given = sympy.Rational(text)
    mantissa = text.lower().split("e")[0]
    decimals = len(mantissa.split(".")[1]) if "." in mantissa else 0
    exponent = int(text.lower().split("e")[1]) if "e" in text.lower() else 0
    half_unit = Fraction(1, 2) * Fraction(10) ** (exponent - decimals)
    return abs(Fraction(value) - _frac(given)) <= half_unit


def _expect(condition, what):
    if not condition:
        raise StructureError(what)


def check_dc(n_expr, d_expr, sym):
    q, pt, pv = sym["q"], sym["pt"], sym["pv"]
    u = q * (1 - q)
    r = sympy.Rational
    n_dc = pv * (r("0.068") + u)
    d_dc = ((1 + r("0.1") * pt) * (r("0.068") + u + r("0.208") * (r("0.068") + q))
            + r("0.0208") * (r("0.068") + u))
    _expect(sympy.expand(n_expr - n_dc) == 0, "N(0) is not pv*(0.068 + u)")
    _expect(sympy.expand(d_expr - d_dc) == 0, "D(0) does not have the stated DC form")


def check_top_coefficients(alpha6, beta5, sym, tolerance=Fraction(1, 10**9)):
    q, pm, pt, pv = (sym[name] for name in ("q", "pm", "pt", "pv"))
    u = q * (1 - q)
    volume_part = pv * (1 - pv + sympy.Rational("0.1") * pt * (1 - pt))
    quotient, remainder = sympy.div(sympy.Poly(alpha6, q, pm, pt, pv),
                                    sympy.Poly(volume_part, q, pm, pt, pv))
    _expect(remainder.is_zero, "alpha6 lacks the factor pv*(1 - pv + 0.1*pt*(1 - pt))")
    beta_quotient, remainder = sympy.div(sympy.Poly(beta5, q, pm, pt, pv),
                                         sympy.Poly(pt, q, pm, pt, pv))
    _expect(remainder.is_zero, "beta5 lacks the factor pt")
    r = sympy.Rational
    shape = r("1.01") * u + pm * (r("1.01") - pm) * (1 + r("38.61392833") * u)
    shape_poly = sympy.Poly(sympy.expand(shape), q, pm, pt, pv)
    # Factor of proportion, read off the pm*1.01 term, then every coefficient compared.
    scale = _frac(quotient.coeff_monomial(pm)) / _frac("1.01")
    _expect(scale > 0, "alpha6 has the wrong sign")
    for quotient_poly, factor, name in ((quotient, scale, "alpha6"),
                                        (beta_quotient, scale / Fraction("4.7e-5"), "beta5")):
        monomials = set(quotient_poly.monoms()) | set(shape_poly.monoms())
        for mono in monomials:
            got = _frac(quotient_poly.coeff_monomial(mono))
            want = _frac(shape_poly.coeff_monomial(mono)) * factor
            _expect(abs(got - want) <= tolerance * abs(want) + tolerance * abs(factor),
                    f"{name} does not have the stated form (monomial {mono})")


def check_reference_setting(alphas, betas):
    alpha0 = alphas[0]
    for j, text in enumerate(REFERENCE_ALPHA, start=1):
        _expect(_agrees_to_digits(alphas[j] / alpha0, text), f"alpha{j} at the reference setting")
    for j, text in enumerate(REFERENCE_BETA):
        _expect(_agrees_to_digits(betas[j] / alpha0, text), f"pv*beta{j} at the reference setting")


def check_digital_reference(a_values, pv_b_values):
    a0 = a_values[0]
    for k, text in enumerate(DIGITAL_A):
        _expect(_agrees_to_digits(a_values[k] / a0, text), f"A{k} at 48 kHz")
    for k, text in enumerate(DIGITAL_PV_B):
        _expect(_agrees_to_digits(pv_b_values[k] / a0, text), f"pv*B{k} at 48 kHz")
