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

// ---- FileHistory

std::string FileHistoryValueName(int index) {
    return std::string("File") + static_cast<char>(index < 9 ? '1' + index : 'A' + (index - 9));
}

std::vector<std::string> ReadFileHistory() {
    std::vector<std::string> files;
    forms::Registry reg;
    if (!reg.OpenKey(FileHistoryKey(), false)) return files;
    for (int i = 0; i < MaxFileHistory; ++i) {
        std::string name = FileHistoryValueName(i);
        if (!reg.ValueExists(name)) continue;
        try {
            std::string file = reg.ReadString(name);
            if (!file.empty()) files.push_back(file);
        } catch (const forms::ERegistryException&) {
        }
    }
    return files;
}

void WriteFileHistory(const std::vector<std::string>& files) {
    forms::Registry reg;
    if (!reg.KeyExists(ProductKey())) return;
    reg.DeleteKey(FileHistoryKey());
    if (!reg.OpenKey(FileHistoryKey(), true)) return;
    for (size_t i = 0; i < files.size() && i < MaxFileHistory; ++i)
        reg.WriteString(FileHistoryValueName(static_cast<int>(i)), files[i]);
}

void ClearFileHistory() {
    forms::Registry reg;
    reg.DeleteKey(FileHistoryKey());
    reg.OpenKey(FileHistoryKey(), true);
}

}  // namespace settings
