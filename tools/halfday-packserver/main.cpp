// halfday-packserver: serves a folder of video packs on 127.0.0.1 for the demo.
#include "tools/halfday-packserver/PackServer.h"

#include <csignal>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  std::string root;
  int port = -1;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string arg = argv[i];
    if (arg == "--root") root = argv[i + 1];
    else if (arg == "--port") {
      try {
        port = std::stoi(argv[i + 1]);
      } catch (const std::exception&) {
        port = -1;
      }
    }
  }
  // Options come in pairs after the program name, so a complete command line has an odd argc;
  // `--root d --port` gives 4, and the loop has silently skipped the option without a value. A
  // port that is absent or not a number arrives here as -1.
  if (root.empty() || port < 0 || port > 65535 || argc % 2 == 0) {
    std::fprintf(stderr, "usage: halfday-packserver --root DIR --port N   (127.0.0.1 only; 0: a free port)\n");
    return 2;
  }
  // Writing to a connection the client has closed raises SIGPIPE, which by default ends the
  // process; ignored, the write just fails.
  std::signal(SIGPIPE, SIG_IGN);
  Halfday::Tools::PackServer server;
  std::string error;
  if (!server.Listen(root, static_cast<std::uint16_t>(port), error)) {
    std::fprintf(stderr, "halfday-packserver: %s\n", error.c_str());
    return 1;
  }
  // Port() is asked after Listen because --port 0 leaves the choice of port open until then.
  std::printf("serving %s on http://127.0.0.1:%u/\n", root.c_str(), server.Port());
  // Stdout into a pipe is buffered in full, so without the flush a waiting parent process might
  // not see the address while Run is serving.
  std::fflush(stdout);
  server.Run();
  return 0;
}
