// Gives a fixed 3, with no state and no dependencies.
int FakeSubsystem() { return 3; }
