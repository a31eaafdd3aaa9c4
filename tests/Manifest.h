// A program's manifest read from its resources (RT_MANIFEST 1, the program loaded as a data
// file) and parsed into elements with the namespace each one is in, so that tests check what
// Windows reads: an entry in the wrong namespace is ignored by the system, and so by the tests.
#pragma once
#include <windows.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace manifest {

struct Element {
    std::string name;       // without its prefix
    std::string ns;         // the namespace it is in
    std::map<std::string, std::string> attributes;  // xmlns declarations left out
    std::string text;       // its own text, trimmed
    std::string path;       // names from the root down, joined by '/'
};

// The manifest resource of the program, empty when it has none.
inline std::string Read(const std::string& exe) {
    HMODULE module = LoadLibraryExA(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return "";
    std::string text;
    if (HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24))) {
        HGLOBAL loaded = LoadResource(module, found);
        const char* data = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
        if (data) text.assign(data, SizeofResource(module, found));
    }
    FreeLibrary(module);
    return text;
}

namespace detail {
inline std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n"), e = s.find_last_not_of(" \t\r\n");
    return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}
}  // namespace detail

// Every element of the document in order; parsing stops (error set) at the first text that is
// not well-formed in the small subset manifests use: declarations, comments, elements with
// quoted attributes, text without markup.
inline std::vector<Element> Parse(const std::string& xml, std::string* error = nullptr) {
    struct Open {
        size_t index;
        std::map<std::string, std::string> prefixes;  // "" is the default namespace
    };
    std::vector<Element> out;
    std::vector<Open> stack;
    auto fail = [&](const std::string& why, size_t at) {
        if (error) *error = why + " at " + std::to_string(at);
        return out;
    };
    size_t i = 0;
    while (i < xml.size()) {
        if (xml[i] != '<') {
            size_t next = xml.find('<', i);
            if (next == std::string::npos) next = xml.size();
            std::string text = detail::Trim(xml.substr(i, next - i));
            if (!text.empty()) {
                if (stack.empty()) return fail("text outside the root", i);
                out[stack.back().index].text += text;
            }
            i = next;
            continue;
        }
        if (xml.compare(i, 4, "<!--") == 0) {
            size_t end = xml.find("-->", i + 4);
            if (end == std::string::npos) return fail("comment not closed", i);
            i = end + 3;
            continue;
        }
        if (xml.compare(i, 2, "<?") == 0) {
            size_t end = xml.find("?>", i);
            if (end == std::string::npos) return fail("declaration not closed", i);
            i = end + 2;
            continue;
        }
        size_t end = xml.find('>', i);
        if (end == std::string::npos) return fail("tag not closed", i);
        std::string tag = xml.substr(i + 1, end - i - 1);
        i = end + 1;
        if (!tag.empty() && tag[0] == '/') {
            std::string name = detail::Trim(tag.substr(1));
            if (stack.empty()) return fail("end tag without start: " + name, i);
            const Element& open = out[stack.back().index];
            std::string qualified = name.substr(name.find(':') == std::string::npos ? 0 : name.find(':') + 1);
            if (qualified != open.name) return fail("end tag " + name + " closes " + open.name, i);
            stack.pop_back();
            continue;
        }
        bool selfClosing = !tag.empty() && tag.back() == '/';
        if (selfClosing) tag.pop_back();
        size_t p = tag.find_first_of(" \t\r\n");
        std::string qname = tag.substr(0, p);
        std::map<std::string, std::string> raw;
        while (p != std::string::npos && p < tag.size()) {
            p = tag.find_first_not_of(" \t\r\n", p);
            if (p == std::string::npos) break;
            size_t eq = tag.find('=', p);
            if (eq == std::string::npos) return fail("attribute without value in " + qname, i);
            std::string key = detail::Trim(tag.substr(p, eq - p));
            size_t q = tag.find_first_not_of(" \t\r\n", eq + 1);
            if (q == std::string::npos || (tag[q] != '"' && tag[q] != '\'')) return fail("unquoted value in " + qname, i);
            size_t close = tag.find(tag[q], q + 1);
            if (close == std::string::npos) return fail("value not closed in " + qname, i);
            raw[key] = tag.substr(q + 1, close - q - 1);
            p = close + 1;
        }
        Open open{out.size(), stack.empty() ? std::map<std::string, std::string>{} : stack.back().prefixes};
        Element e;
        for (const auto& [key, value] : raw) {
            if (key == "xmlns") open.prefixes[""] = value;
            else if (key.rfind("xmlns:", 0) == 0) open.prefixes[key.substr(6)] = value;
            else e.attributes[key] = value;
        }
        size_t colon = qname.find(':');
        std::string prefix = colon == std::string::npos ? "" : qname.substr(0, colon);
        e.name = colon == std::string::npos ? qname : qname.substr(colon + 1);
        auto ns = open.prefixes.find(prefix);
        if (ns == open.prefixes.end() && !prefix.empty()) return fail("unknown prefix " + prefix, i);
        e.ns = ns == open.prefixes.end() ? "" : ns->second;
        e.path = stack.empty() ? e.name : out[stack.back().index].path + "/" + e.name;
        out.push_back(e);
        if (!selfClosing) stack.push_back(open);
    }
    if (!stack.empty()) return fail("element not closed: " + out[stack.back().index].name, xml.size());
    return out;
}

// The elements at a path (names from the root) in a namespace.
inline std::vector<Element> Find(const std::vector<Element>& all, const std::string& path, const std::string& ns) {
    std::vector<Element> found;
    for (const Element& e : all)
        if (e.path == path && e.ns == ns) found.push_back(e);
    return found;
}

constexpr char kAsmV1[] = "urn:schemas-microsoft-com:asm.v1";
constexpr char kAsmV3[] = "urn:schemas-microsoft-com:asm.v3";
constexpr char kCompatibility[] = "urn:schemas-microsoft-com:compatibility.v1";
constexpr char kSettings2005[] = "http://schemas.microsoft.com/SMI/2005/WindowsSettings";
constexpr char kSettings2016[] = "http://schemas.microsoft.com/SMI/2016/WindowsSettings";

// The supportedOS ids of Windows 7, 8, 8.1 and 10 (which 11 shares).
inline const std::vector<std::string>& Windows7To11() {
    static const std::vector<std::string> ids = {
        "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
        "{1f676c76-80e1-4239-95bb-83d0f6d0da78}", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"};
    return ids;
}

struct Expected {
    std::string executionLevel;  // asInvoker, requireAdministrator
    bool longPathAware;
};

// What a program's manifest gets wrong against what every program of ours declares: common
// controls 6, Windows 7 to 11, per-monitor DPI awareness (v2, falling back to per monitor and,
// before Windows 8.1, to system-aware), its execution level and long paths. Empty when right.
inline std::vector<std::string> Problems(const std::string& xml, const Expected& want) {
    std::vector<std::string> problems;
    std::string error;
    const std::vector<Element> all = Parse(xml, &error);
    if (xml.empty()) return {"no manifest resource"};
    if (!error.empty()) return {"not well-formed: " + error};
    auto one = [&](const std::string& path, const std::string& ns) -> std::optional<Element> {
        std::vector<Element> found = Find(all, path, ns);
        if (found.size() == 1) return found[0];
        problems.push_back(std::to_string(found.size()) + " elements " + path + " in " + ns);
        return std::nullopt;
    };
    auto expectAttribute = [&](const std::optional<Element>& e, const std::string& key, const std::string& value) {
        if (!e) return;
        auto a = e->attributes.find(key);
        if (a == e->attributes.end() || a->second != value)
            problems.push_back(e->path + " " + key + "=" + (a == e->attributes.end() ? "(none)" : a->second) +
                               ", not " + value);
    };
    auto expectText = [&](const std::optional<Element>& e, const std::string& text) {
        if (e && e->text != text) problems.push_back(e->path + " says \"" + e->text + "\", not \"" + text + "\"");
    };

    expectAttribute(one("assembly", kAsmV1), "manifestVersion", "1.0");
    if (std::optional<Element> cc = one("assembly/dependency/dependentAssembly/assemblyIdentity", kAsmV1)) {
        expectAttribute(cc, "name", "Microsoft.Windows.Common-Controls");
        expectAttribute(cc, "version", "6.0.0.0");
        expectAttribute(cc, "type", "win32");
        expectAttribute(cc, "processorArchitecture", "X86");
        expectAttribute(cc, "publicKeyToken", "6595b64144ccf1df");
    }
    const std::optional<Element> level =
        one("assembly/trustInfo/security/requestedPrivileges/requestedExecutionLevel", kAsmV3);
    expectAttribute(level, "level", want.executionLevel);
    expectAttribute(level, "uiAccess", "false");

    std::vector<std::string> systems;
    for (const Element& e : Find(all, "assembly/compatibility/application/supportedOS", kCompatibility))
        systems.push_back(e.attributes.count("Id") ? e.attributes.at("Id") : "(no Id)");
    if (systems != Windows7To11()) {
        std::string listed;
        for (const std::string& s : systems) listed += s + " ";
        problems.push_back("supportedOS: " + listed);
    }

    const std::string settings = "assembly/application/windowsSettings/";
    expectText(one(settings + "dpiAware", kSettings2005), "true/pm");
    expectText(one(settings + "dpiAwareness", kSettings2016), "PerMonitorV2, PerMonitor");
    std::vector<Element> longPaths = Find(all, settings + "longPathAware", kSettings2016);
    if (want.longPathAware) expectText(one(settings + "longPathAware", kSettings2016), "true");
    else if (!longPaths.empty()) problems.push_back("declares long paths");
    if (!Find(all, "assembly/application", kAsmV3).empty() && Find(all, "assembly/application/windowsSettings", kAsmV3).empty())
        problems.push_back("application without windowsSettings");
    return problems;
}

}  // namespace manifest
