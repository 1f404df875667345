// The processor's floating-point mode of the main thread, and operating-system faults
// turned into errors that reach the entry like any other.
#pragma once

namespace varno {

// Rounding toward zero; invalid operations trap; division by zero, overflow, underflow,
// precision and denormal results are masked; denormals are kept.
inline constexpr unsigned kGameMxcsr = 0x7F00;

void SetGameFpMode();
void InstallFaultHandlers();

}  // namespace varno
