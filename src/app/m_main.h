// Program start-up and shutdown.
#pragma once

// The program: start-up, the game loop on machine 1, shutdown. The host front-end calls
// it with the arguments meant for the program (a single argument skips the memory test).
int mirda_main(int argc, char** argv);
