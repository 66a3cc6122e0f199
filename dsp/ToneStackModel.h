#pragma once
// Circuit model of the pedal's output section, one instance per channel: coupling high-pass,
// first gain stage, coupling high-pass, passive tone network (bass, mid, treble and volume
// potentiometers), coupling high-pass, second gain stage. Each section is the bilinear
// transform (no pre-warping) of its analog transfer function at the current rate.
//
// Units: the rate in Hz; samples nominally within +-1; positions 0..1 (gain pg, volume pv,
// bass pb, mid pm, treble pt; bass 1 means bass fully up).
//
// setup(fs)  rate fields and the rate-dependent coefficient record; never touches the state.
//            Repeating it with an unchanged rate gives the same record, so it then returns early.
// clear()    zeroes the five position smoothers and the sixteen filter states, nothing else.
// step(...)  smooths the positions (weight 0.993 on the old value), evaluates the tone
//            network's coefficients at the smoothed positions and runs the sections in order.
//            Needs a setup() first. Plain arithmetic, no allocation: audio thread.
// A non-finite input or position enters the state and stays until clear(); finite() tells.

#include <cstdint>

// Seven tone-network coefficients (or their factors) side by side, lane 7 unused, so that the
// nested evaluation works on all of them with short vectorisable loops.
struct ToneStackLanes {
    alignas(16) double v[8];
};

class ToneStackModel {
public:
    static constexpr int kToneOrder = 6;
    static constexpr int kToneCoefficients = kToneOrder + 1;

    // Digital tone-network coefficients: denominator a[0..6], numerator b[0..6] without the
    // volume factor that the step applies (as sv * B / A0).
    struct ToneCoefficients {
        double a[kToneCoefficients];
        double b[kToneCoefficients];
    };

    void setup(double sampleRate) noexcept;
    void clear() noexcept;
    double step(double x, double pg, double pv, double pb, double pm, double pt) noexcept;

    // True while all 21 state values are finite.
    bool finite() const noexcept;

    // The clamped whole-hertz rate in use (valid after setup()).
    double rate() const noexcept { return fs_; }

    // The tone network's coefficients at bass term q (the complement of the bass position),
    // mid pm, treble pt and volume pv, from the current record; exactly what step() uses.
    ToneCoefficients toneCoefficients(double q, double pm, double pt, double pv) const noexcept;

    // Makes the next step() re-evaluate the tone coefficients even if the smoothed positions
    // have not moved (the normal path reuses them then; both give the same result).
    void forgetToneCoefficients() noexcept {
        reducedValid_ = false;
        toneValid_ = false;
    }

private:
    // The tone coefficients at given mid and volume positions, still polynomial in q and pt:
    // one row per power of q (fastest) and pt.
    struct MidVolumeReduced {
        ToneStackLanes denominator[9];
        ToneStackLanes numerator[6];
    };

    void reduceMidVolume(double pm, double pv, MidVolumeReduced& out) const noexcept;
    static void finishTone(const MidVolumeReduced& reduced, double q, double pt, ToneStackLanes& a,
                           ToneStackLanes& b) noexcept;

    // Rate.
    double fs_ = 0.0;
    double fs2_ = 0.0;

    // Coefficient record.
    double g_ = 0.0;
    double oneMinusG_ = 0.0;
    double invOnePlusG_ = 0.0;
    double a0_ = 0.0;
    double a1_ = 0.0;
    double a2_ = 0.0;
    double invA0_ = 0.0;
    double fs2OverA0_ = 0.0;
    // Tone-network factors at fs, one row per monomial (indexed as in ToneStackModelTable.h),
    // lane k for coefficient k.
    ToneStackLanes denominator_[81] = {};
    ToneStackLanes numerator_[18] = {};

    // Position smoothers.
    double sg_ = 0.0;
    double sv_ = 0.0;
    double sm_ = 0.0;
    double st_ = 0.0;
    double q_ = 0.0;

    // Filter states.
    double xPrev_ = 0.0;
    double aPrev_ = 0.0;
    double p1_ = 0.0;
    double p2_ = 0.0;
    double y1Prev_ = 0.0;
    double bPrev_ = 0.0;
    double w1_ = 0.0;
    double w2_ = 0.0;
    double w3_ = 0.0;
    double w4_ = 0.0;
    double w5_ = 0.0;
    double w6_ = 0.0;
    double yTPrev_ = 0.0;
    double ePrev_ = 0.0;
    double f1_ = 0.0;
    double f2_ = 0.0;

    // Derived caches, not state (the record and the positions determine them): the first
    // evaluation stage at the last mid and volume positions, the coefficients at the last
    // four positions, and the bit patterns of those positions.
    MidVolumeReduced reduced_ = {};
    ToneStackLanes toneA_ = {};
    ToneStackLanes toneB_ = {};
    std::uint64_t midKey_ = 0;
    std::uint64_t volumeKey_ = 0;
    std::uint64_t bassKey_ = 0;
    std::uint64_t trebleKey_ = 0;
    bool reducedValid_ = false;
    bool toneValid_ = false;
};
