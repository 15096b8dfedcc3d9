// Captures the glog records written while it lives, as a host's log sink
// would receive them.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include <glog/logging.h>

namespace testsupport {

// Owns copies of the strings, so a record stays valid after the send() call that delivered it.
struct LogRecord {
    google::LogSeverity severity;
    std::string file;     // as given to google::LogMessage
    std::string baseFile; // as glog shows it
    int line;
    std::string text;

    friend bool operator==(const LogRecord& a, const LogRecord& b) {
        return a.severity == b.severity && a.file == b.file && a.baseFile == b.baseFile &&
               a.line == b.line && a.text == b.text;
    }
};

class LogCapture : public google::LogSink {
public:
    // glog keeps the bare pointer to the sink, hence the removal in the destructor and the deleted
    // copies.
    LogCapture() { google::AddLogSink(this); }
    ~LogCapture() override { google::RemoveLogSink(this); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    void send(google::LogSeverity severity, const char* fullFilename, const char* baseFilename,
              int line, const google::LogMessageTime&, const char* message,
              std::size_t length) override {
        // Any thread that logs may call send(), so the records are guarded against a concurrent
        // send() or take().
        std::lock_guard<std::mutex> lock(mutex_);
        // The text is built from pointer and length, without relying on a terminating null.
        records_.push_back({severity, fullFilename, baseFilename, line, {message, length}});
    }

    std::vector<LogRecord> take() {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<LogRecord> taken;
        // Swapping leaves the store empty, so each record is handed out once and a second take()
        // returns only what was logged since.
        taken.swap(records_);
        return taken;
    }

private:
    std::mutex mutex_;
    std::vector<LogRecord> records_;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LogRecord.
inline void PrintTo(const LogRecord& r, std::ostream* os) {
    *os << "{severity " << r.severity << ", " << r.file << " (" << r.baseFile << "):" << r.line
        << ", \"" << r.text << "\"}";
}

} // namespace testsupport
