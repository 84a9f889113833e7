#pragma once
// Marks of the app's start for the start-up benchmark, which finds the waits in it: each step's
// monotonic time and the main thread's CPU time so far, written as lines "step.NAME SECONDS" and
// "cpu.NAME SECONDS" to the file descriptor QB_START_TRACE_FD names. Nothing when it is unset.
void StartTrace(const char* step);
