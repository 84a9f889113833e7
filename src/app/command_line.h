#pragma once
// The command line: every option value is checked here, so a bad one ends the run with a Spanish
// message naming the option and a non-zero status instead of failing deep inside the app.
#include <iosfwd>
#include <optional>

struct AppOptions;

// Status of a command-line error (bad option, bad value).
constexpr int kUsageError = 2;

// Fills options from argv. Nothing when the app should run; otherwise the status to exit with, the
// help, version or error text already written to out or err.
std::optional<int> ParseCommandLine(int argc, const char* const* argv, AppOptions& options, std::ostream& out,
                                    std::ostream& err);
