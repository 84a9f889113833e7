#pragma once
// Runs the app: real backends, the first scene, and the loop (a window, or the scripted driver).
struct AppOptions;

// The process exit status.
int RunApp(const AppOptions& options);
