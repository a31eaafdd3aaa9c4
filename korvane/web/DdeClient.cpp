// DDE client conversations over DDEML.
#include "DdeClient.h"

#include <exception>
#include <vector>

// ---- DdeInstance

DdeInstance::DdeInstance() {
    DWORD id = 0;
    if (DdeInitializeA(&id, Callback, APPCLASS_STANDARD, 0) == DMLERR_NO_ERROR) id_ = id;
}

DdeInstance::~DdeInstance() {
    if (id_) DdeUninitialize(id_);
}

DWORD& DdeInstance::ThreadId() {
    static thread_local DWORD id = 0;
    return id;
}

DWORD DdeInstance::Id() {
    if (DWORD own = ThreadId()) return own;
    static DdeInstance instance;
    return instance.id_;
}

DdeInstance::ThreadScope::ThreadScope() {
    DWORD id = 0;
    if (DdeInitializeA(&id, Callback, APPCLASS_STANDARD, 0) == DMLERR_NO_ERROR) ThreadId() = id;
}

DdeInstance::ThreadScope::~ThreadScope() {
    if (DWORD id = ThreadId()) DdeUninitialize(id);
    ThreadId() = 0;
}

HDDEDATA CALLBACK DdeInstance::Callback(UINT type, UINT, HCONV conv, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) {
    if (type == XTYP_DISCONNECT) {
        CONVINFO info{};
        info.cb = sizeof(info);
        if (DdeQueryConvInfo(conv, QID_SYNC, &info) && info.hUser)
            reinterpret_cast<DdeConversation*>(info.hUser)->Lost();
    }
    return nullptr;
}

// ---- DdeString, DdeData

DdeString::DdeString(const std::string& text) {
    if (DWORD id = DdeInstance::Id()) handle_ = DdeCreateStringHandleA(id, text.c_str(), CP_WINANSI);
}

DdeString& DdeString::operator=(DdeString&& other) noexcept {
    if (this != &other) {
        Reset();
        handle_ = other.handle_;
        other.handle_ = nullptr;
    }
    return *this;
}

void DdeString::Reset() {
    if (handle_) DdeFreeStringHandle(DdeInstance::Id(), handle_);
    handle_ = nullptr;
}

std::string DdeData::Bytes() const {
    DWORD size = 0;
    const BYTE* bytes = DdeAccessData(handle_, &size);
    if (!bytes) return {};
    std::string text(reinterpret_cast<const char*>(bytes), size);
    DdeUnaccessData(handle_);
    return text;
}

// ---- DdeConversation

bool DdeConversation::Open(const std::string& service, const std::string& topic) {
    Close();
    service_ = service;
    topic_ = topic;
    serviceHandle_ = DdeString(service);
    topicHandle_ = DdeString(topic);
    bool connected = Connect();
    if (!connected && serviceHandle_ && topicHandle_ && !ServiceApplication.empty() &&
        StartServerApplication(ServiceApplication))
        connected = Connect();
    if (!connected) {
        Close();
        return false;
    }
    CONVINFO info{};
    info.cb = sizeof(info);
    format_ = DdeQueryConvInfo(conv_, QID_SYNC, &info) && info.wFmt ? info.wFmt : CF_TEXT;
    DdeSetUserHandle(conv_, QID_SYNC, reinterpret_cast<DWORD_PTR>(this));
    return true;
}

bool DdeConversation::Connect() {
    DWORD id = DdeInstance::Id();
    if (!id || !serviceHandle_ || !topicHandle_) return false;
    CONVCONTEXT context{};
    context.cb = sizeof(context);
    context.iCodePage = CP_WINANSI;
    conv_ = DdeConnect(id, serviceHandle_.Get(), topicHandle_.Get(), &context);
    return conv_ != nullptr;
}

std::optional<std::string> DdeConversation::Request(const std::string& item) {
    if (!conv_ || busy_) return std::nullopt;
    DdeString itemHandle(item);
    if (!itemHandle) return std::nullopt;
    busy_ = true;
    // The transaction waits in a message loop of its own: the server may end the conversation,
    // or a handler of ours may ask again (refused while busy).
    DdeData reply(DdeClientTransaction(nullptr, 0, conv_, itemHandle.Get(), format_, XTYP_REQUEST,
                                       kRequestTimeout, nullptr));
    busy_ = false;
    if (!reply) return std::nullopt;
    return reply.Bytes();
}

void DdeConversation::Close() {
    if (conv_) {
        DdeSetUserHandle(conv_, QID_SYNC, 0);
        DdeDisconnect(conv_);
        conv_ = nullptr;
    }
    serviceHandle_.Reset();
    topicHandle_.Reset();
    service_.clear();
    topic_.clear();
    format_ = CF_TEXT;
}

bool StartServerApplication(const std::string& application, DWORD timeoutMs) {
    // Quoted, so that a path with blanks names one program and nothing else is searched for.
    std::string commandLine = "\"" + application + "\"";
    std::vector<char> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back('\0');
    STARTUPINFOA si{};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_SHOWMINNOACTIVE;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return false;
    // The server registers its names before it first waits for input.
    WaitForInputIdle(pi.hProcess, timeoutMs);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return true;
}

namespace {

struct Exchange {
    const std::function<void()>* run;
    std::exception_ptr failure;
};

DWORD WINAPI ExchangeThread(void* parameter) {
    auto* exchange = static_cast<Exchange*>(parameter);
    try {
        DdeInstance::ThreadScope instance;
        (*exchange->run)();
    } catch (...) {
        exchange->failure = std::current_exception();
    }
    return 0;
}

}  // namespace

void RunDdeExchange(const std::function<void()>& exchange) {
    Exchange work{&exchange, nullptr};
    HANDLE thread = CreateThread(nullptr, 0, ExchangeThread, &work, 0, nullptr);
    if (!thread) {
        // No thread to spare: the exchange runs here, as it did before, blocking the windows.
        DdeInstance::ThreadScope instance;
        exchange();
        return;
    }
    // Sent messages are answered by PeekMessage itself (DdeConnect sends its broadcast to our
    // windows too); of the queue only paint messages are taken.
    for (;;) {
        DWORD woken = MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_PAINT | QS_SENDMESSAGE);
        if (woken != WAIT_OBJECT_0 + 1) break;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE | PM_QS_PAINT | PM_QS_SENDMESSAGE)) DispatchMessageA(&msg);
    }
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    if (work.failure) std::rethrow_exception(work.failure);
}
