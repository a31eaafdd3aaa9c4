// A DDE client over DDEML: the process's one instance, owners for string and data handles, and
// the conversation that asks a browser for something.
#pragma once
#include <windows.h>
#include <ddeml.h>

#include <functional>
#include <optional>
#include <string>

// The DDEML instance of the calling thread. DDEML binds an instance to the thread that made it:
// the user-interface thread's is made on its first use and ended when the program exits; a
// worker that talks DDE holds a ThreadScope for its own.
class DdeInstance {
public:
    // The instance id; 0 when DDEML refused to start (every conversation then fails to open).
    static DWORD Id();

    // An instance of the calling thread's own while it lives.
    class ThreadScope {
    public:
        ThreadScope();
        ~ThreadScope();
        ThreadScope(const ThreadScope&) = delete;
        ThreadScope& operator=(const ThreadScope&) = delete;
    };

private:
    DdeInstance();
    ~DdeInstance();
    static DWORD& ThreadId();
    static HDDEDATA CALLBACK Callback(UINT type, UINT format, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA data,
                                      ULONG_PTR data1, ULONG_PTR data2);
    DWORD id_ = 0;
};

// A string handle in the Windows ANSI code page. DDE names are atoms: a text longer than 255
// characters gets no handle.
class DdeString {
public:
    DdeString() = default;
    explicit DdeString(const std::string& text);
    ~DdeString() { Reset(); }
    DdeString(DdeString&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    DdeString& operator=(DdeString&& other) noexcept;
    DdeString(const DdeString&) = delete;
    DdeString& operator=(const DdeString&) = delete;
    HSZ Get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }
    void Reset();

private:
    HSZ handle_ = nullptr;
};

// A data handle a transaction returned.
class DdeData {
public:
    explicit DdeData(HDDEDATA handle) : handle_(handle) {}
    ~DdeData() {
        if (handle_) DdeFreeDataHandle(handle_);
    }
    DdeData(const DdeData&) = delete;
    DdeData& operator=(const DdeData&) = delete;
    explicit operator bool() const { return handle_ != nullptr; }
    // All bytes of the data.
    std::string Bytes() const;

private:
    HDDEDATA handle_;
};

// A client conversation with one server. Every use opens it, makes its requests and closes it
// (the destructor closes it too).
class DdeConversation {
public:
    static constexpr DWORD kRequestTimeout = 10000;

    DdeConversation() = default;
    // serviceApplication: the program to start when no server answers.
    explicit DdeConversation(std::string serviceApplication) : ServiceApplication(std::move(serviceApplication)) {}
    ~DdeConversation() { Close(); }
    DdeConversation(const DdeConversation&) = delete;
    DdeConversation& operator=(const DdeConversation&) = delete;

    // Started, without arguments, when nobody answers an open; then the open connects once more.
    // Without one nothing is started.
    std::string ServiceApplication;

    // Closes the conversation if open, then connects to the service on the topic.
    bool Open(const std::string& service, const std::string& topic);
    // The reply to a request for the item, all its bytes; none when closed, busy, refused, or
    // when no reply came within kRequestTimeout.
    std::optional<std::string> Request(const std::string& item);
    void Close();

    bool Connected() const { return conv_ != nullptr; }
    const std::string& Service() const { return service_; }
    const std::string& Topic() const { return topic_; }
    UINT DataFormat() const { return format_; }

private:
    friend class DdeInstance;
    bool Connect();
    // The server ended the conversation: its handle is no longer ours to disconnect.
    void Lost() { conv_ = nullptr; }

    std::string service_, topic_;
    DdeString serviceHandle_, topicHandle_;
    HCONV conv_ = nullptr;
    UINT format_ = CF_TEXT;
    bool busy_ = false;
};

// Starts a program by its path, quoted and without arguments, minimised and not activated, and
// waits until it is ready for input (at most timeoutMs). False when it could not be started.
bool StartServerApplication(const std::string& application, DWORD timeoutMs = 30000);

// Runs a DDE exchange (opening conversations, starting a browser, its requests, each with its
// own time-out) on a thread of its own, and waits for it while the calling thread's windows go
// on painting and answering what is sent to them. Input and posted messages stay queued until it
// returns, so nothing the user does meanwhile starts a second command. An exception of the
// exchange is thrown again here.
void RunDdeExchange(const std::function<void()>& exchange);
