// Program start: the single-instance mapping, the hand-over to a running copy, the splash and
// the creation of the forms.
#pragma once
#include <string>
#include <vector>

// Runs Korvane with its command-line arguments as typed (the program's name left out); the exit
// code.
int RunKorvane(const std::vector<std::wstring>& args);
