/*
 * Pure functions without state: each advance returns the new value, which the caller must keep.
 */
#include "SceneAnimation.h"

#include <cmath>

float AdvanceRockPhase(float phase, float elapsedMs) {
  const float next = phase + elapsedMs * kRockPhasePerMs;
  return next > kRockPhaseEnd ? 0.0f : next;
}

float RockShare(float phase) { return phase > 1000.0f ? (kRockPhaseEnd - phase) / 1000.0f : phase / 1000.0f; }

double AdvanceShaderClock(double clock, double seconds) {
  const double next = clock + seconds;
  // Keeps the overshoot, unlike the rocking phase: 14199.5 plus 1 gives 0.5.
  return next >= kShaderClockPeriod ? std::fmod(next, kShaderClockPeriod) : next;
}
