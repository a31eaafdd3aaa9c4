// The error lines of one installation run, written to error.log in the target folder.
#pragma once
#include <functional>
#include <string>
#include <vector>

class ErrorLog {
public:
    // recordFile is called with the path of error.log just before it is written, so
    // that the install log names it as an application file first (may be empty).
    ErrorLog(const std::string& appDir, std::function<void(const std::string&)> recordFile);

    // One line: the message followed directly by the failing text.
    void Add(const std::string& message, const std::string& text);
    // How much of a refused record a line quotes: a record can be any length.
    static constexpr size_t kQuotedRecordLength = 200;

    // With lines: records the file, writes them with CR LF (replacing an earlier
    // file) and empties the list. Throws FileException code 5 when the file cannot be
    // created.
    void Close();

    const std::string& GetPath() const { return path_; }
    const std::vector<std::string>& GetLines() const { return lines_; }

private:
    std::string path_;
    std::vector<std::string> lines_;
    std::function<void(const std::string&)> recordFile_;
};
