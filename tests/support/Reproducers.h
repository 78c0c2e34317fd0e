#pragma once

#include <string>

// Inputs that once broke a reader, kept as fuzz regression inputs
// (fuzz/regressions/HARNESS/NAME, the harness's own input layout) and
// replayed by the unit tests of the same reader too.
std::string RegressionInput(const std::string& harness, const std::string& name);

// The process's peak resident size (VmHWM) in kB, first brought down to the
// present size when `reset` is set; -1 when the kernel does not tell. Shows
// an allocation that is made, touched and freed inside one call.
long PeakResidentKB(bool reset);
