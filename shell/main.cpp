#include <cstdlib>

#include "platform/backend.h"
#include "shell/RedivBot.h"

int main(int argc, char** argv) {
  auto backend = rediv::platform::create_backend(argc, argv);
  if (!backend) return 1;
  return rediv::RedivBot(*backend, std::getenv("REDIV_GAME_SITE"));
}
