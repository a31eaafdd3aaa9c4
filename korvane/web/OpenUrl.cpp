// Opening addresses in the default browser by DDE or the shell, and the browser's page capture.
#include "OpenUrl.h"

#include "Addresses.h"
#include "DdeClient.h"
#include "DefaultBrowser.h"
#include "TextRules.h"

#include <shellapi.h>

namespace {

void ShellOpenAddress(HWND owner, const std::string& address) {
    // An address comes from a link file or an imported favorite, that is from anyone: it is
    // never run as a command, and the shell gets only web addresses, with no parameters.
    if (std::optional<std::string> openable = ShellOpenableAddress(address))
        ShellExecuteA(owner, "open", openable->c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

bool IsBlank(unsigned char c) { return c >= 1 && c <= 32; }

}  // namespace

bool OpenUrlByDde(const std::string& address) {
    std::string command = GetDefaultBrowserCommand("HTM");
    const TBrowserDde* browser = RecognizeBrowser(command);
    if (!browser) return false;
    DdeConversation conversation(BrowserApplication(command));
    // The replies' contents mean nothing; that a reply came is the success of each step.
    return conversation.Open(browser->Service, browser->OpenTopic) &&
           conversation.Request(address + browser->OpenItemSuffix) &&
           conversation.Open(browser->Service, browser->ActivateTopic) &&
           conversation.Request(browser->ActivateItem);
}

void OpenUrlInBrowser(const std::string& address) {
    if (!OpenUrlByDde(address)) ShellOpenAddress(nullptr, address);
}

void OpenUrlInActiveWindow(HWND owner, const std::string& address) { ShellOpenAddress(owner, address); }

std::string GetBrowserWindowInfo(const std::string& service) {
    DdeConversation conversation;
    conversation.Open(service, "WWW_GetWindowInfo");
    std::optional<std::string> reply = conversation.Request("0xFFFFFFFF");
    return reply ? std::string(reply->c_str()) : std::string();
}

std::vector<std::string> SplitWindowInfo(const std::string& reply) {
    // The reply is a zero-terminated text: a zero inside ends it.
    const std::string text(reply.c_str());
    std::vector<std::string> items;
    size_t i = 0, n = text.size();
    auto skipBlanks = [&] {
        while (i < n && IsBlank(static_cast<unsigned char>(text[i]))) ++i;
    };
    skipBlanks();
    while (i < n) {
        std::string item;
        if (text[i] == '"') {
            ++i;
            while (i < n) {
                if (text[i] == '"') {
                    if (i + 1 < n && text[i + 1] == '"') {
                        item += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
        } else {
            size_t start = i;
            while (i < n && static_cast<unsigned char>(text[i]) > 32 && text[i] != ',') ++i;
            item.assign(text, start, i - start);
        }
        items.push_back(std::move(item));
        skipBlanks();
        if (i < n && text[i] == ',') {
            if (i + 1 == n) items.emplace_back();
            ++i;
            skipBlanks();
        }
    }
    return items;
}

std::vector<std::string> CaptureBrowserPage(const std::string& service) {
    std::vector<std::string> items = SplitWindowInfo(GetBrowserWindowInfo(service));
    for (std::string& item : items) item = Utf16ToUtf8(AnsiToUtf16(item));
    return items;
}
