// The simulated host's record of the calls made into it: each call's
// operation, object, arguments, answer and fault position.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "simhost/Call.h"
#include "simhost/Export.h"
#include "simhost/Operations.h"

namespace simhost {
namespace detail {
struct JournalStore;
}

// A run's calls in order, as the host keeps them. Past its first 4,096
// calls, which it keeps as they come, its memory grows with the distinct
// calls, not with their number: every string, list and call is held once,
// and a call repeating the last one or two is kept as a count. Text is made
// only when asked for.
class SIMHOST_API Journal {
public:
    // Strings are numbered in the journal's pool.
    using StringId = std::uint32_t;

    // One call as iteration yields it.
    struct Record {
        Op op{};
        std::optional<Object> object; // the object the call was made on or touched
        // The fault position that Host::failAt counts, from 1; 0 for the
        // isNoThrow() calls.
        std::size_t position = 0;
        AnswerKind kind = AnswerKind::None;
        bool value = false;                  // Bool: the answer; Handle: whether one was given
        std::uint8_t argCount = 0;           // arguments, each a number or a string
        bool textArgs = false;               // whether the arguments are strings
        std::array<std::uint32_t, 2> args{}; // numbers (two's complement) or StringIds
        // Entries: the count; Name: the StringId; Handle: the Object given;
        // NameList: the list, read with listItem().
        std::uint64_t answer = 0;
        std::uint32_t listSize = 0; // NameList: how many names
    };

    // Yields each call in order, repetitions expanded, with its position.
    class SIMHOST_API const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = Record;
        using difference_type = std::ptrdiff_t;
        using pointer = const Record*;
        using reference = const Record&;

        const_iterator() = default;
        reference operator*() const { return records_[current_]; }
        pointer operator->() const { return &records_[current_]; }
        const_iterator& operator++();
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) {
            return a.index_ == b.index_;
        }
        friend bool operator!=(const const_iterator& a, const const_iterator& b) {
            return !(a == b);
        }

    private:
        friend class Journal;
        const_iterator(const Journal& journal, std::size_t index);
        void load();
        static void fill(Record& record, const detail::JournalStore& store, std::uint32_t call);

        const detail::JournalStore* store_ = nullptr;
        std::size_t index_ = 0;                  // calls yielded so far
        std::size_t step_ = 0;                   // the store's next step
        std::size_t repeat_ = 0;                 // the store's next repetition
        std::uint64_t left_ = 0;                 // calls left of the current repetition
        std::size_t offset_ = 0;                 // in the repeated calls
        std::size_t width_ = 0;                  // how many calls are repeated
        std::array<std::uint32_t, 2> pattern_{}; // the calls repeated
        std::size_t position_ = 0;
        // The last two distinct calls yielded, one of them the current.
        std::array<std::uint32_t, 2> ids_{~std::uint32_t{0}, ~std::uint32_t{0}};
        std::array<Record, 2> records_{};
        std::size_t current_ = 0;
    };

    Journal();
    Journal(Journal&& other) noexcept;
    Journal& operator=(Journal&& other) noexcept;
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;
    ~Journal();

    // Calls, each repetition counted.
    std::size_t size() const;
    bool empty() const { return size() == 0; }
    const_iterator begin() const { return {*this, 0}; }
    const_iterator end() const { return {*this, size()}; }
    // Distinct calls held: what the journal's memory grows with.
    std::size_t distinctCalls() const;
    void clear();

    std::string_view string(StringId id) const;
    // The `k`-th argument of a record with text arguments, unquoted.
    std::string_view textArg(const Record& r, std::size_t k) const { return string(r.args.at(k)); }
    std::int32_t numberArg(const Record& r, std::size_t k) const {
        return static_cast<std::int32_t>(r.args.at(k));
    }
    // The name a Name answer gave.
    std::string_view name(const Record& r) const { return string(static_cast<StringId>(r.answer)); }
    // The `k`-th name of a NameList answer.
    std::string_view listItem(const Record& r, std::size_t k) const;

    // The record as the owning form that tests compare, and its text.
    Call call(const Record& r) const;
    std::string text(const Record& r) const;
    std::string answerText(const Record& r) const;

private:
    friend detail::JournalStore& writableStore(Journal& journal);
    std::unique_ptr<detail::JournalStore> store_;
};

} // namespace simhost
