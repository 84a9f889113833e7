#pragma once
// What the libraries we build on would print on the terminal by themselves (SDL's log, OpenCV's
// and PipeWire's warnings; ALSA's errors go to the log from the sound backend) goes into the app's
// log as debug lines, or nowhere: the log file keeps what it can, and the terminal is left to the
// app's own warnings. `verbose` leaves OpenCV and PipeWire as they are. Call once, before the
// libraries start.
void RouteLibraryChatter(bool verbose);
