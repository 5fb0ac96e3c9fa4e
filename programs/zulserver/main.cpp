/*
 * Answers command-line options, and runs the server only if they yield no exit status.
 */
#include <cstdlib>

#include "Options.h"
#include "Server.h"

int main(int argc, char** argv) {
  if (const auto status = zul::AnswerOptions({argv + 1, argv + argc})) return *status;
  return zul::RunServer();
}
