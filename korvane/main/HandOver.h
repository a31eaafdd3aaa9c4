// Both ends of the hand-over from a second start to the running copy: the second start sends
// its address and description to the running main window by WM_COPYDATA, the running copy
// takes them out of the block.
#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

// The name of the mapping that marks a running copy; it holds the copy's application window.
constexpr const char* InstanceMappingName = "{6C1D2E4B-93A7-4F05-B8E2-51D7A0C39F64}";
// The class of the main window the block is sent to.
constexpr const char* MainWindowClass = "TFMainKvKorvane";

// The mapping held by the running copy for the whole run.
class InstanceMapping {
public:
    InstanceMapping();  // creates it, or opens it when another copy holds it already
    ~InstanceMapping();
    InstanceMapping(const InstanceMapping&) = delete;
    InstanceMapping& operator=(const InstanceMapping&) = delete;
    bool Valid() const { return handle_ != nullptr; }
    bool Existed() const { return existed_; }
    DWORD Error() const { return error_; }  // of the creation, when not Valid()
    // Names this copy's application window as the one later starts hand over to.
    void Publish(HWND appWindow);

private:
    HANDLE handle_;
    DWORD error_;
    bool existed_;
};

// The text a second start hands over: address, line break, description ("blank" when only the
// address was given), with its terminating zero.
std::string BuildHandOverText(const std::vector<std::string>& args);
std::wstring BuildUnicodeHandOverText(const std::vector<std::wstring>& args);

// The block's dwData when its text is UTF-16 (with a zero character at its end) instead of the
// ANSI code page: a second start sends arguments the code page cannot hold that way. A value no
// program sends by chance (any other, 0 included, means code-page text).
constexpr ULONG_PTR HandOverUnicode = 0x4B560057;

// The program's arguments as typed, from the Unicode command line.
std::vector<std::wstring> CommandLineArguments();

// Sends the arguments to the running copy named by the mapping; with none, brings that copy to
// the front. Returns quietly when there is no copy to talk to. The text goes in the code page
// when it holds it exactly, else as UTF-16 (HandOverUnicode).
void SendHandOver(const std::vector<std::wstring>& args);

// The address and the description of a received block in UTF-8, each cut to the characters the
// Add dialog's fields take (a record's 255 and 245). The block can come from any program:
// nullopt when it holds no text that ends within it; an empty list for an empty text.
std::optional<std::vector<std::string>> ParseHandOver(const COPYDATASTRUCT* data);
