// Fuzz target: Korvane's rules for what comes from browsers and goes to them, all pure text
// functions: the splitting of a browser's DDE reply into its items, the cleaning of a registered
// open command down to its program, the recognition of a DDE browser and its program, and the
// address rules of the shell fallback and of the preview browser's Go. The whole input is handed
// to each; its lines are also the items of a well-formed reply that must split back into them.
#include "FuzzDriver.h"

#include "Addresses.h"
#include "DefaultBrowser.h"
#include "OpenUrl.h"

#include <algorithm>
#include <cstring>

namespace {

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string Case(std::string text, bool upper) {
    for (char& c : text) {
        if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

bool StartsNoCase(const std::string& text, const char* prefix) {
    return Case(text.substr(0, std::strlen(prefix)), false) == prefix;
}

// Whether text is core with blanks (control characters and spaces) around it, as an address
// typed or pasted with its line end.
bool IsCoreOf(const std::string& core, const std::string& text) {
    size_t start = 0;
    while (start < text.size() && IsBlank(text[start])) ++start;
    return !core.empty() && text.compare(start, core.size(), core) == 0 &&
           std::all_of(text.begin() + static_cast<std::ptrdiff_t>(start + core.size()), text.end(), IsBlank);
}

// The reply a browser would send for these items: each quoted, its quotes doubled.
std::string QuotedList(const std::vector<std::string>& items) {
    std::string reply;
    for (const std::string& item : items) {
        if (!reply.empty()) reply += ',';
        reply += '"';
        for (char c : item) reply += c == '"' ? std::string("\"\"") : std::string(1, c);
        reply += '"';
    }
    return reply;
}

class WebFuzz : public fuzz::Target {
public:
    WebFuzz() : Target("web") {}

    fuzz::InputFormat Format() const override {
        fuzz::InputFormat format;
        format.Tokens = {"\"",      "\"\"",         ",",           " ",          "\t",         "%1",
                         "%",       ".exe",         ".EXE",        "iexplore",   "NETSCAPE",   "http://",
                         "https:",  "ftp://",       "file:///",    "mailto:",    "javascript:", "C:\\",
                         "\\\\",    ":8080",        "/",           "?",          "#",          "\n",
                         std::string(1, '\0'), "\x7F"};
        format.Separators = std::string("\n,\" :/\\%\0", 10);
        return format;
    }

    fuzz::Outcome Run(const std::string& input) override {
        CheckReplySplitting(input);
        CheckCommandCleaning(input);
        CheckRecognition(input);
        CheckAddresses(input);
        // An address the shell may not open is the rule's refusal.
        return ShellOpenableAddress(input) ? fuzz::Outcome::Accepted : fuzz::Outcome::Refused;
    }

private:
    void CheckReplySplitting(const std::string& input) {
        // The reply ends at its first zero; every item comes from it, in order, and no
        // character is used twice.
        const std::string reply(input.c_str());
        const std::vector<std::string> items = SplitWindowInfo(input);
        size_t at = 0, total = 0;
        for (const std::string& item : items) {
            total += item.size();
            for (char c : item) {
                at = reply.find(c, at);
                FUZZ_CHECK(at != std::string::npos, "an item not from the reply: " + item.substr(0, 80));
                ++at;
            }
        }
        FUZZ_CHECK(total <= reply.size(), "items longer than the reply");

        // A well-formed reply of the input's lines splits back into them.
        std::vector<std::string> lines;
        for (size_t start = 0; start <= reply.size() && lines.size() < 64;) {
            const size_t end = std::min(reply.find('\n', start), reply.size());
            lines.push_back(reply.substr(start, end - start));
            start = end + 1;
        }
        const std::vector<std::string> back = SplitWindowInfo(QuotedList(lines));
        FUZZ_CHECK(back == lines, "a quoted list does not split into its " + std::to_string(lines.size()) + " items");
    }

    void CheckCommandCleaning(const std::string& input) {
        // The program's part of the command: a piece of it without quotes, percent signs or
        // trailing blanks, which cleaning leaves as it is.
        const std::string clean = CleanBrowserCommand(input);
        FUZZ_CHECK(clean.size() <= input.size(), "the cleaned command is longer");
        FUZZ_CHECK(input.compare(0, clean.size(), clean) == 0 || input.compare(1, clean.size(), clean) == 0,
                   "the cleaned command is not the command's beginning");
        FUZZ_CHECK(clean.find_first_of("\"%") == std::string::npos, "a quote or percent sign is left");
        FUZZ_CHECK(clean.empty() || clean.back() != ' ', "a trailing blank is left");
        FUZZ_CHECK(CleanBrowserCommand(clean) == clean, "cleaning the cleaned command changes it");

        // A program registered in quotes with its argument comes out as the program alone.
        std::string program = input.substr(0, input.find('\n'));
        program.erase(std::remove_if(program.begin(), program.end(), [](char c) { return c == '"' || c == '%'; }),
                      program.end());
        while (!program.empty() && program.back() == ' ') program.pop_back();
        const std::string registered = "\"" + program + "\" \"%1\"";
        FUZZ_CHECK(CleanBrowserCommand(registered) == program, "a quoted program: " + program.substr(0, 80));
    }

    void CheckRecognition(const std::string& input) {
        // ASCII case is ignored, and a command that holds a recognised one is recognised too,
        // as the same browser or one earlier in the table.
        const TBrowserDde* browser = RecognizeBrowser(input);
        FUZZ_CHECK(RecognizeBrowser(Case(input, true)) == browser && RecognizeBrowser(Case(input, false)) == browser,
                   "recognition depends on case");
        if (browser) {
            FUZZ_CHECK(Case(input, true).find(browser->Command) != std::string::npos, "recognised without its name");
            const TBrowserDde* around = RecognizeBrowser("\"C:\\Browsers\\" + input + "\" -new \"%1\"");
            FUZZ_CHECK(around && around <= browser, "recognition of the same command with more around it");
        }
        // The program to start is the command up to its first ".exe".
        const std::string application = BrowserApplication(input);
        FUZZ_CHECK(input.compare(0, application.size(), application) == 0, "the application is not the command's beginning");
        const size_t exe = Case(input, true).find(".EXE");
        FUZZ_CHECK(application.size() == (exe == std::string::npos ? input.size() : exe), "the application's end");
    }

    void CheckAddresses(const std::string& input) {
        const bool scheme = HasScheme(input);
        FUZZ_CHECK(scheme == HasScheme(Case(input, true)), "a scheme depends on case");
        if (scheme) FUZZ_CHECK(input.find(':') != std::string::npos, "a scheme without a colon");

        // Only web addresses go to the shell, with nothing that would end their argument, and
        // an address it may open stays as it is.
        if (std::optional<std::string> openable = ShellOpenableAddress(input)) {
            const std::string& a = *openable;
            FUZZ_CHECK(StartsNoCase(a, "http:") || StartsNoCase(a, "https:") || StartsNoCase(a, "ftp:"),
                       "not a web address: " + a.substr(0, 80));
            FUZZ_CHECK(std::none_of(a.begin(), a.end(), [](char c) { return IsBlank(c) || c == '"' || c == '\x7F'; }),
                       "a blank, control character or quote in " + a.substr(0, 80));
            FUZZ_CHECK(IsCoreOf(a, input) || (a.compare(0, 7, "http://") == 0 && IsCoreOf(a.substr(7), input)),
                       "not the address given: " + a.substr(0, 80));
            FUZZ_CHECK(ShellOpenableAddress(a) == a, "opening it again changes " + a.substr(0, 80));
        }

        // Go: the typed text without the blanks around it, with "http://" when it has no scheme
        // and is not a local path; Go on the result goes to the same address.
        const std::string go = GoAddress(input);
        if (go.empty()) {
            FUZZ_CHECK(std::all_of(input.begin(), input.end(), IsBlank), "Go to nowhere for text");
        } else {
            FUZZ_CHECK(IsCoreOf(go, input) || (go.compare(0, 7, "http://") == 0 && IsCoreOf(go.substr(7), input)),
                       "Go to something not typed: " + go.substr(0, 80));
            FUZZ_CHECK(GoAddress(go) == go, "Go again changes " + go.substr(0, 80));
        }
    }
};

}  // namespace

FUZZ_MAIN(WebFuzz)
