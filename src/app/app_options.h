#pragma once
// What the command line chose.
#include <string>

struct AppOptions {
  bool headless = false;     // no window: frames run without drawing (a screenshot still renders)
  bool verbose = false;      // a windowed run prints its whole log on the terminal too
  std::string script;        // scripted driver commands; empty: interactive
  std::string dataDir;       // writable data folder; empty: $XDG_DATA_HOME/quimbaro
  std::string assetsDir;     // packaged assets folder; empty: found beside the binary
  std::string screenshot;    // PNG of the screen after the script (or after a few seconds)
  std::string camera;        // webcam device or image/folder/video file; empty: default webcam
  std::string contentStore;  // remote content store address; empty: the embedded store
  std::string printCards;    // write the printable box-code sheet here and exit
  std::string printBoards;   // write the printable sheet of the board pictures here and exit
  std::string shareUrl;      // the product page the share buttons copy; empty: the default
  std::string firstScene = "1-splash-screen";
};
