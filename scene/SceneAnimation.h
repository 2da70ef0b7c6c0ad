// The scene's clocks: the rocking of the boat and the bell, and the shader clock the swaying
// trees and grass read. Plain arithmetic, advanced by the frame step.
#pragma once

// A rocking phase runs 0..2000 and grows by 0.35 per millisecond, so one swing out and back
// lasts 2000 / 0.35 = 5714.3 ms; past 2000 it starts again at 0 (the overshoot is dropped).
constexpr float kRockPhaseEnd = 2000.0f;
constexpr float kRockPhasePerMs = 0.35f;

// The phase after `elapsedMs` more milliseconds.
float AdvanceRockPhase(float phase, float elapsedMs);
// The triangle wave of a phase: 0 at 0, 1 at 1000, back to 0 at 2000.
float RockShare(float phase);
// Degrees: the boat between -1.5 and 1.5, the bell between -15 and 15.
inline float BoatAngle(float phase) { return 3.0f * RockShare(phase) - 1.5f; }
inline float BellAngle(float phase) { return 30.0f * RockShare(phase) - 15.0f; }

// The shader clock counts seconds and comes back to 0 after kShaderClockPeriod. The period is a
// whole number of turns of every wave that reads the clock, so the wrap does not show: the trees
// sway with 1.65 x clock radians (3729 turns, short by 0.0003 of a turn) and the grass waves with
// phases of 0.225, 0.45, 0.525 and 0.63 x clock turns (3195, 6390, 7455 and 8946 exactly).
constexpr double kShaderClockPeriod = 14200.0;
// The clock after `seconds` more, in double so its rate stays exact however long it runs.
double AdvanceShaderClock(double clock, double seconds);
