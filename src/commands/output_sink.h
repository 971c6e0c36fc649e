// Output made piece by piece in a buffer and handed to the stream in large
// blocks: the exports and reports write many short pieces, and one stream
// call for each would cost more than making them.
#pragma once

#include <charconv>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace qlp {

class OutputSink {
public:
    explicit OutputSink(std::ostream& out) : out_(out) { buffer_.reserve(kBlock + kBlock / 4); }
    ~OutputSink() { flush(); }
    OutputSink(const OutputSink&) = delete;
    OutputSink& operator=(const OutputSink&) = delete;

    OutputSink& operator<<(std::string_view text) {
        buffer_.append(text);
        return handOnIfFull();
    }
    OutputSink& operator<<(char c) {
        buffer_ += c;
        return handOnIfFull();
    }
    OutputSink& number(int64_t value) {
        char digits[24];
        buffer_.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
        return handOnIfFull();
    }
    // The buffer itself, for writers that add to it in place.
    std::string& text() { return buffer_; }
    OutputSink& handOnIfFull() {
        if (buffer_.size() >= kBlock) flush();
        return *this;
    }
    void flush() {
        if (!buffer_.empty()) out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        buffer_.clear();
    }

private:
    static constexpr size_t kBlock = 64 * 1024;
    std::ostream& out_;
    std::string buffer_;
};

}  // namespace qlp
