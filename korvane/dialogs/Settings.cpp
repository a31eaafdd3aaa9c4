// Korvane's settings in the registry.
#include "Settings.h"

#include "Forms.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace settings {

std::string ProductKey() { return "\\SOFTWARE\\" + forms::Application::Instance().Title(); }
std::string SettingsKey() { return ProductKey() + "\\Settings"; }
std::string FileHistoryKey() { return ProductKey() + "\\FileHistory"; }

Settings::Settings(Open how) {
    if (how == Open::IfProductExists && !reg_.KeyExists(ProductKey())) return;
    open_ = reg_.OpenKey(SettingsKey(), true);
}

bool Settings::Has(const char* name) const { return open_ && reg_.ValueExists(name); }

namespace {
int Clamp(long long v, int lo, int hi) { return static_cast<int>(std::clamp<long long>(v, lo, hi)); }
}  // namespace

bool Settings::Get(const Flag& v, bool def) const {
    if (!Has(v.Name)) return def;
    try {
        return reg_.ReadBool(v.Name);
    } catch (const forms::ERegistryException&) {
        return def;
    }
}

int Settings::Get(const Number& v) const {
    if (!Has(v.Name)) return v.Default;
    try {
        return Clamp(reg_.ReadInteger(v.Name), v.Min, v.Max);
    } catch (const forms::ERegistryException&) {
        return v.Default;
    }
}

int Settings::Get(const DigitText& v) const {
    if (!Has(v.Name)) return v.Default;
    try {
        std::string text = reg_.ReadString(v.Name);
        char* end = nullptr;
        errno = 0;
        long long n = std::strtoll(text.c_str(), &end, 10);
        if (text.empty() || end == text.c_str() || *end != '\0') return v.Default;
        if (errno == ERANGE) n = n < 0 ? v.Min : v.Max;
        return Clamp(n, v.Min, v.Max);
    } catch (const forms::ERegistryException&) {
        return v.Default;
    }
}

std::string Settings::Get(const Text& v, const std::string& def) const {
    if (!Has(v.Name)) return def;
    try {
        return reg_.ReadString(v.Name);
    } catch (const forms::ERegistryException&) {
        return def;
    }
}

void Settings::Set(const Flag& v, bool value) {
    if (open_) reg_.WriteBool(v.Name, value);
}

void Settings::Set(const Number& v, int value) {
    if (open_) reg_.WriteInteger(v.Name, value);
}

void Settings::Set(const DigitText& v, int value) {
    if (open_) reg_.WriteString(v.Name, std::to_string(value));
}

void Settings::Set(const Text& v, const std::string& value) {
    if (open_) reg_.WriteString(v.Name, value);
}

}  // namespace settings
