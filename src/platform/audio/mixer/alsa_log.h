#pragma once
// libasound reports every failed probe of a machine without sound on stderr ("ALSA lib ...") from
// whichever library opens it (SDL, mpv). Routed into our log at debug level instead, so the app's
// own lines are what a headless or soundless run shows. Process-wide; safe to call more than once.
void RouteAlsaMessagesToLog();
