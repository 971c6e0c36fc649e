// Output made piece by piece in a buffer and handed to the stream in large
// blocks: the exports and reports write many short pieces, and one stream
// call for each would cost more than making them. The pieces are copied
// straight into the block; numbers are formatted in place.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string_view>

namespace qlp {

class OutputSink {
public:
    explicit OutputSink(std::ostream& out) : out_(out), block_(std::make_unique<char[]>(kBlock)) {}
    ~OutputSink() { flush(); }
    OutputSink(const OutputSink&) = delete;
    OutputSink& operator=(const OutputSink&) = delete;

    OutputSink& operator<<(std::string_view text) {
        if (text.size() > kBlock - used_) return appendLong(text);
        std::memcpy(block_.get() + used_, text.data(), text.size());
        used_ += text.size();
        return *this;
    }
    OutputSink& operator<<(char c) {
        if (used_ == kBlock) flush();
        block_[used_++] = c;
        return *this;
    }
    // count copies of c.
    OutputSink& repeat(char c, size_t count) {
        while (count > 0) {
            if (used_ == kBlock) flush();
            const size_t n = count < kBlock - used_ ? count : kBlock - used_;
            std::memset(block_.get() + used_, c, n);
            used_ += n;
            count -= n;
        }
        return *this;
    }
    OutputSink& number(int64_t value) {
        char* at = room(kNumberRoom);
        used_ = static_cast<size_t>(std::to_chars(at, at + kNumberRoom, value).ptr - block_.get());
        return *this;
    }
    // A scaled integer as its exact decimal text ("-5.94" for -594 with 2
    // decimals, "0.00100" for 100 with 5).
    OutputSink& decimal(int64_t value, int decimals) {
        const size_t places = decimals > 0 ? static_cast<size_t>(decimals) : 0;
        if (places > kMaxPlaces) return longDecimal(value, places);
        char* const start = room(kNumberRoom + kMaxPlaces + 2);
        char* at = start;
        // The magnitude as unsigned, so that the most negative value has one too.
        const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
        if (value < 0) *at++ = '-';
        char digits[kNumberRoom];
        const auto count = static_cast<size_t>(std::to_chars(digits, digits + kNumberRoom, magnitude).ptr - digits);
        if (count <= places) {
            *at++ = '0';
            if (places > 0) *at++ = '.';
            std::memset(at, '0', places - count);
            at += places - count;
            std::memcpy(at, digits, count);
            at += count;
        } else {
            std::memcpy(at, digits, count - places);
            at += count - places;
            if (places > 0) {
                *at++ = '.';
                std::memcpy(at, digits + count - places, places);
                at += places;
            }
        }
        used_ += static_cast<size_t>(at - start);
        return *this;
    }
    // Room for n more bytes at the returned place (n at most a block), for a
    // writer that makes a piece in place; claim(end) takes them in.
    char* room(size_t n) {
        if (n > kBlock - used_) flush();
        return block_.get() + used_;
    }
    void claim(const char* end) { used_ = static_cast<size_t>(end - block_.get()); }
    void flush() {
        if (used_ > 0) out_.write(block_.get(), static_cast<std::streamsize>(used_));
        used_ = 0;
    }

private:
    static constexpr size_t kBlock = 64 * 1024;
    static constexpr size_t kNumberRoom = 24;
    static constexpr size_t kMaxPlaces = 18;

    // decimal() for more places than a number has digits.
    OutputSink& longDecimal(int64_t value, size_t places) {
        const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
        char digits[kNumberRoom];
        const auto count = static_cast<size_t>(std::to_chars(digits, digits + kNumberRoom, magnitude).ptr - digits);
        if (value < 0) *this << '-';
        return (*this << "0.").repeat('0', places - count) << std::string_view(digits, count);
    }
    OutputSink& appendLong(std::string_view text) {
        flush();
        if (text.size() >= kBlock) {
            out_.write(text.data(), static_cast<std::streamsize>(text.size()));
        } else {
            std::memcpy(block_.get(), text.data(), text.size());
            used_ = text.size();
        }
        return *this;
    }

    std::ostream& out_;
    std::unique_ptr<char[]> block_;
    size_t used_ = 0;
};

}  // namespace qlp
