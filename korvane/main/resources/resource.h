/* Resource ids of Korvane.exe. The application loads its icon by this id at start. */
#pragma once
#define IDI_KORVANE 1
