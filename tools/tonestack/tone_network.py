"""Element table of the passive tone network between the second and third coupling high-passes.

The network is driven by an ideal voltage at IN and read unloaded at OUT (the volume wiper);
GND is the common return. Each potentiometer is split into its two parts, written as the full
resistance times a position term in the position symbols below (q is the complement of the
bass position, so q = 0 is bass fully up). "U" is the upper end of the mid potentiometer.
"""

# Position symbols, in the order the generated table uses them (innermost first).
POSITIONS = ("q", "pm", "pt", "pv")

DRIVEN_NODE = "IN"
OUTPUT_NODE = "OUT"
GROUND_NODE = "GND"

# name, node, node, ohms, position term
RESISTORS = (
    ("R1", "IN", "X", "15e3", "1"),
    ("R2", "X", "Y", "5.8e3", "1"),
    ("BassUpper", "Y", "W", "100e3", "1 - q"),
    ("BassLower", "W", "GND", "100e3", "q"),
    ("R3", "W", "GND", "6.8e3", "1"),
    ("TrebleUpper", "A", "T", "100e3", "1 - pt"),
    ("TrebleLower", "T", "Y", "100e3", "pt"),
    ("VolumeUpper", "T", "OUT", "1e6", "1 - pv"),
    ("VolumeLower", "OUT", "GND", "1e6", "pv"),
    ("MidLower", "GND", "M", "100e3", "pm"),
    ("MidUpper", "M", "U", "100e3", "1 - pm"),
    ("R4", "U", "E", "1e3", "1"),
)

# name, node, node, farads
CAPACITORS = (
    ("C1", "IN", "A", "400e-12"),
    ("C2", "A", "E", "1e-9"),
    ("C3", "X", "M", "22e-9"),
    ("C4", "X", "W", "10e-9"),
    ("C5", "Y", "GND", "6.8e-9"),
    ("C6", "OUT", "GND", "47e-12"),
)

# Resistances are taken in units of this many ohms and capacitances multiplied by it, which
# leaves every RC product and resistance ratio (and so the filter) unchanged.
IMPEDANCE_UNIT = "100e3"
