// The one place where the imports turn UTF-8 texts into what a record holds: an address into
// its ASCII form, a description into the ANSI code page by best fit.
#pragma once
#include <string>
#include <string_view>

// The address as a record keeps it: ASCII only, nothing lost.
std::string AddressForRecord(std::string_view utf8);
// The description in the ANSI code page: characters the code page has, the closest one where
// the system knows one, nothing for the rest; leftOut counts the characters left out.
std::string DescriptionForRecord(std::string_view utf8, int& leftOut);
