// Gives a fixed 1, with no state and no dependencies.
int FakeBackend() { return 1; }
