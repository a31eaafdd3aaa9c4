/* Korvane's version: the program's version resource and the about box show it. Plain macros,
   so that the resource compiler reads this file too. */
#pragma once
#define KV_VERSION_MAJOR 1
#define KV_VERSION_MINOR 3
#define KV_VERSION_RELEASE 2
#define KV_VERSION_TEXT "1.3.2"
