// Program main of Korvane.
#include "HandOver.h"
#include "Start.h"

#include <windows.h>

// The arguments are read from the Unicode command line: an address or a description in any
// script arrives whole.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return RunKorvane(CommandLineArguments()); }
