// The process entry of the emulated platform. The stand-in's main() computes
// the program name (the full path of the running executable in the path
// view, e.g. Z:\home\user\tool-setup.exe), puts it into argv[0], and calls
// the program's own entry below, as the platform's C run time would.
#pragma once

int korvi_program_main(int argc, char* argv[]);
