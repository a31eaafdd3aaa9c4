// A stand-in web browser for tests: a DDE server that registers the services a browser of its
// program name would, answers requests with the replies its configuration chooses, and writes
// every conversation and request to a log file.
//
// The configuration file is named by the environment variable KV_FAKEBROWSER (inherited by a
// copy that Korvane starts) and read again for every request. Lines of key=value:
//   log=PATH                 where the log lines are appended
//   services=A,B             services to register (default: by the program's name)
//   reply.TOPIC=MODE         the reply to requests on TOPIC: none (no data), late (after 11 s),
//                            text:TEXT, nozero:TEXT (without the terminating zero), big:N (a quoted
//                            address and a quoted title of N bytes). TEXT knows \\ \n \r \t \xNN.
//                            Without one the reply is text:1.
//   quit-after=TOPIC         end when a conversation on TOPIC ends
//   lifetime=MS              end after this long in any case (default 60000)
// Log lines: "start NAME ARGS", "connect SERVICE TOPIC", "request TOPIC ITEM", "disconnect TOPIC",
// "exit".
#include <windows.h>
#include <ddeml.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

DWORD g_instance = 0;
std::map<std::string, std::string> g_config;
std::map<HCONV, std::string> g_topics;
std::string g_log;

void Log(const std::string& line) {
    if (g_log.empty()) return;
    // Opened for each line, so that a reader sees whole lines as soon as they happen.
    std::ofstream out(g_log, std::ios::binary | std::ios::app);
    out << line << "\r\n";
}

std::string Setting(const std::string& key, const std::string& fallback = "") {
    auto it = g_config.find(key);
    return it == g_config.end() ? fallback : it->second;
}

void ReadConfig() {
    char path[MAX_PATH];
    if (!GetEnvironmentVariableA("KV_FAKEBROWSER", path, MAX_PATH)) return;
    std::ifstream in(path, std::ios::binary);
    g_config.clear();
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t eq = line.find('=');
        if (eq != std::string::npos) g_config[line.substr(0, eq)] = line.substr(eq + 1);
    }
    g_log = Setting("log");
}

std::string Unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        char c = s[++i];
        if (c == 'n') out += '\n';
        else if (c == 'r') out += '\r';
        else if (c == 't') out += '\t';
        else if (c == 'x' && i + 2 < s.size()) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else out += c;
    }
    return out;
}

std::string QueryString(HSZ hsz) {
    DWORD n = DdeQueryStringA(g_instance, hsz, nullptr, 0, CP_WINANSI);
    std::string s(n + 1, '\0');
    DdeQueryStringA(g_instance, hsz, &s[0], n + 1, CP_WINANSI);
    s.resize(n);
    return s;
}

bool KnownTopic(const std::string& topic) {
    return lstrcmpiA(topic.c_str(), "WWW_OpenURL") == 0 || lstrcmpiA(topic.c_str(), "WWW_Activate") == 0 ||
           lstrcmpiA(topic.c_str(), "WWW_GetWindowInfo") == 0;
}

HDDEDATA Reply(const std::string& topic, HSZ item, UINT format) {
    std::string mode = Setting("reply." + topic, "text:1");
    std::string bytes;
    if (mode == "none") return nullptr;
    if (mode == "late") {
        Sleep(11000);
        bytes = std::string("1") + '\0';
    } else if (mode.compare(0, 5, "text:") == 0) {
        bytes = Unescape(mode.substr(5)) + '\0';
    } else if (mode.compare(0, 7, "nozero:") == 0) {
        bytes = Unescape(mode.substr(7));
    } else if (mode.compare(0, 4, "big:") == 0) {
        bytes = "\"http://big.example/\",\"" + std::string(std::stoul(mode.substr(4)), 'T') + "\"" + '\0';
    }
    return DdeCreateDataHandle(g_instance, reinterpret_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()), 0,
                               item, format, 0);
}

HDDEDATA CALLBACK Callback(UINT type, UINT format, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA, ULONG_PTR, ULONG_PTR) {
    switch (type) {
    case XTYP_CONNECT:
        return reinterpret_cast<HDDEDATA>(static_cast<ULONG_PTR>(KnownTopic(QueryString(hsz1))));
    case XTYP_CONNECT_CONFIRM: {
        std::string topic = QueryString(hsz1);
        g_topics[conv] = topic;
        Log("connect " + QueryString(hsz2) + " " + topic);
        return nullptr;
    }
    case XTYP_REQUEST: {
        ReadConfig();  // a test may have chosen another reply since
        std::string topic = QueryString(hsz1);
        Log("request " + topic + " " + QueryString(hsz2));
        return Reply(topic, hsz2, format);
    }
    case XTYP_DISCONNECT: {
        std::string topic = g_topics[conv];
        g_topics.erase(conv);
        Log("disconnect " + topic);
        if (!topic.empty() && lstrcmpiA(topic.c_str(), Setting("quit-after").c_str()) == 0) PostQuitMessage(0);
        return nullptr;
    }
    }
    return nullptr;
}

std::string ProgramName() {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string name = path;
    name = name.substr(name.find_last_of("\\/") + 1);
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return name;
}

std::vector<std::string> Services(const std::string& name) {
    std::string list = Setting("services");
    if (list.empty()) {
        if (name == "NETSCAPE.EXE") list = "NETSCAPE";
        else if (name == "IEXPLORE.EXE") list = "IExplore";
        else list = "NETSCAPE,IExplore";  // an unknown browser answers anything it is asked
    }
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        if (comma == std::string::npos) comma = list.size();
        if (comma > start) out.push_back(list.substr(start, comma - start));
        start = comma + 1;
    }
    return out;
}

// The command line after the program's own name.
std::string Arguments() {
    const char* p = GetCommandLineA();
    if (*p == '"') {
        ++p;
        while (*p && *p != '"') ++p;
        if (*p) ++p;
    } else {
        while (*p && *p != ' ') ++p;
    }
    while (*p == ' ') ++p;
    return p;
}

void CALLBACK LifetimeOver(HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(0); }

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    ReadConfig();
    std::string name = ProgramName();
    Log("start " + name + " " + Arguments());
    if (DdeInitializeA(&g_instance, Callback, APPCLASS_STANDARD | CBF_SKIP_REGISTRATIONS | CBF_SKIP_UNREGISTRATIONS,
                       0) != DMLERR_NO_ERROR)
        return 1;
    std::vector<HSZ> names;
    for (const std::string& service : Services(name)) {
        HSZ hsz = DdeCreateStringHandleA(g_instance, service.c_str(), CP_WINANSI);
        DdeNameService(g_instance, hsz, nullptr, DNS_REGISTER);
        names.push_back(hsz);
    }
    SetTimer(nullptr, 0, std::stoul(Setting("lifetime", "60000")), LifetimeOver);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    DdeNameService(g_instance, nullptr, nullptr, DNS_UNREGISTER);
    for (HSZ hsz : names) DdeFreeStringHandle(g_instance, hsz);
    DdeUninitialize(g_instance);
    Log("exit");
    return 0;
}
