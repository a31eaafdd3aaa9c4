// SHA-256 of a text, written out here so that setup and its uninstaller need
// nothing of the system's cryptography, which the 9x family lacks.
#pragma once

#include <array>
#include <cstdint>
#include <string>

std::array<uint8_t, 32> Sha256(const std::string& data);
// The digest as 64 lower-case hexadecimal digits.
std::string Sha256Hex(const std::string& data);
