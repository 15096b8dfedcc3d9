// Internal to the simulated host: how the journal holds its calls, and the
// form in which the host hands it a call.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "simhost/Journal.h"

namespace simhost {
namespace detail {

// A call's arguments as the host passes them: views, copied into the
// journal's pool only when the host is not quiet.
struct CallArgs {
    std::uint8_t count = 0;
    bool text = false;
    std::array<std::string_view, 2> strings{};
    std::array<std::int32_t, 2> numbers{};
};

// A call's answer as the host passes it.
struct CallAnswer {
    AnswerKind kind = AnswerKind::None;
    bool value = false;
    std::size_t count = 0;                          // Entries
    std::optional<Object> object;                   // Handle
    std::string_view name;                          // Name
    const std::vector<std::string>* list = nullptr; // NameList; null is the empty list
};

// A sequence that grows by chunks of 512 elements, which never move: a
// deque's memory (no copy and no doubled peak as it grows) indexed by a
// shift and a mask (the summary's 40 µs of processor time a profile: the
// deques' indexing cost a tenth of the journal's instructions). Elements are
// value-initialised, assigned and never destroyed one by one.
template <class T> class Chunked {
public:
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& operator[](std::size_t i) { return chunks_[i >> kShift][i & kMask]; }
    const T& operator[](std::size_t i) const { return chunks_[i >> kShift][i & kMask]; }
    const T& at(std::size_t i) const {
        if (i >= size_) {
            throw std::out_of_range("simhost: no such journal element");
        }
        return (*this)[i];
    }
    T& back() { return (*this)[size_ - 1]; }
    const T& back() const { return (*this)[size_ - 1]; }

    void push_back(const T& value) {
        if ((size_ >> kShift) == chunks_.size()) {
            chunks_.push_back(std::make_unique<T[]>(kChunk));
        }
        (*this)[size_] = value;
        ++size_;
    }
    void pop_back() { --size_; }
    // Only ever shrinks.
    void shrink(std::size_t size) { size_ = std::min(size, size_); }
    // Empty, keeping the first chunk.
    void clear() {
        chunks_.resize(std::min<std::size_t>(chunks_.size(), 1));
        size_ = 0;
    }

private:
    static constexpr unsigned kShift = 9;
    static constexpr std::size_t kChunk = std::size_t{1} << kShift;
    static constexpr std::size_t kMask = kChunk - 1;
    std::vector<std::unique_ptr<T[]>> chunks_;
    std::size_t size_ = 0;
};

// A set of ids (below 2^32 - 1) found by the hash of what they stand for:
// open addressing over the ids alone, four bytes a slot (the 40x bound at 64 MiB).
class IdIndex {
public:
    // The id that `equal` accepts among those of hash `hash`, if any.
    template <class Equal>
    std::optional<std::uint32_t> find(std::size_t hash, Equal&& equal) const {
        if (slots_.empty()) {
            return std::nullopt;
        }
        for (std::size_t i = spread(hash) & (slots_.size() - 1);;
             i = (i + 1) & (slots_.size() - 1)) {
            if (slots_[i] == 0) {
                return std::nullopt;
            }
            if (equal(slots_[i] - 1)) {
                return slots_[i] - 1;
            }
        }
    }
    // Adds `id` of hash `hash`; `hashOf(id)` gives the others' when the table grows.
    template <class HashOf> void insert(std::uint32_t id, std::size_t hash, HashOf&& hashOf) {
        if (2 * (size_ + 1) > slots_.size()) {
            std::vector<std::uint32_t> old(std::max<std::size_t>(16, 2 * slots_.size()), 0);
            old.swap(slots_);
            for (const std::uint32_t slot : old) {
                if (slot != 0) {
                    place(slot, hashOf(slot - 1));
                }
            }
        }
        place(id + 1, hash);
        ++size_;
    }
    // Empty, keeping its slots.
    void clear() {
        std::fill(slots_.begin(), slots_.end(), 0);
        size_ = 0;
    }
    std::size_t slots() const { return slots_.size(); }

private:
    // Every bit of the hash reaches the low bits that pick a slot.
    static std::size_t spread(std::size_t hash) {
        std::uint64_t h = hash;
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdULL;
        h ^= h >> 33;
        h *= 0xc4ceb9fe1a85ec53ULL;
        h ^= h >> 33;
        return h; // std::size_t is 64 bits on every target built
    }

    void place(std::uint32_t slot, std::size_t hash) {
        std::size_t i = spread(hash) & (slots_.size() - 1);
        while (slots_[i] != 0) {
            i = (i + 1) & (slots_.size() - 1);
        }
        slots_[i] = slot;
    }

    std::vector<std::uint32_t> slots_; // id + 1; 0 is free
    std::size_t size_ = 0;
};

// A distinct call: what the journal keeps once however often it is made.
struct StoredCall {
    Op op{};
    std::uint8_t object = 0; // 0: none; else the Object + 1
    AnswerKind kind = AnswerKind::None;
    bool value = false;
    std::uint8_t argCount = 0;
    bool textArgs = false;
    std::array<std::uint32_t, 2> args{};
    std::uint32_t answer =
        0; // Entries: the count; Name: a StringId; Handle: the Object; NameList: a list

    friend bool operator==(const StoredCall& a, const StoredCall& b) {
        return a.op == b.op && a.object == b.object && a.kind == b.kind && a.value == b.value &&
               a.argCount == b.argCount && a.textArgs == b.textArgs && a.args[0] == b.args[0] &&
               a.args[1] == b.args[1] && a.answer == b.answer;
    }
};

// The calls in order as `steps` of distinct calls, where a Repetition
// stands for the last one or two steps before it made again and again.
struct Repetition {
    std::size_t at;        // the step it follows: the calls repeated are steps [at - width, at)
    std::uint64_t times;   // whole repetitions
    std::uint32_t width;   // 1 or 2
    std::uint32_t partial; // calls of one more repetition, begun
    std::uint64_t calls() const { return times * width + partial; }
};

struct JournalStore {
    // Empty, keeping the memory of a small journal for the next: a run of
    // the filler on a small host made one a run, and reserved its chunk and
    // grew its tables anew each time (the summary's 40 µs of processor time
    // a profile). False when it is too large to keep.
    bool reset();

    // The call made, as the journal keeps it.
    void add(Op op, std::optional<Object> object, const CallArgs& args, const CallAnswer& answer);

    // Whether `c` is the call described.
    bool matches(const StoredCall& c, Op op, std::optional<Object> object, const CallArgs& args,
                 const CallAnswer& answer) const;
    Journal::StringId intern(std::string_view text);
    std::uint32_t internList(const std::vector<std::string>& names);
    // internList() past the recent lists.
    std::uint32_t pooledList(const std::vector<std::string>& names);
    // Whether list `list` is `names`.
    bool holds(std::uint32_t list, const std::vector<std::string>& names) const;
    std::uint32_t internCall(const StoredCall& call);
    void append(std::uint32_t call);
    // Adds `call` as made now.
    void made(std::uint32_t call);

    static constexpr std::uint32_t kNoCall = ~std::uint32_t{0};

    std::size_t size = 0; // calls, each repetition counted

    // A journal of up to kLooseCalls calls keeps them one after another as
    // they come (`loose`), its strings pooled all the same; past that, they
    // are kept once each as `steps` and repetitions of them. Most runs are
    // small, and finding a call among those kept was most of their
    // journal's cost (the summary's 40 µs of processor time a profile).
    static constexpr std::size_t kLooseCalls = 4096;
    bool compact = false;
    Chunked<StoredCall> loose;
    // Turns the loose calls into steps; as it was, on an exception.
    void compactCalls();
    // Empties the calls kept once each and their steps.
    void clearSteps();
    std::size_t distinctLooseCalls() const;
    // `call`'s strings pooled.
    StoredCall stored(Op op, std::optional<Object> object, const CallArgs& args,
                      const CallAnswer& answer);

    // Strings: their bytes in chunks that never move, viewed by number. A
    // string longer than a quarter chunk has a chunk of its own; the others
    // fill the current one.
    std::vector<std::unique_ptr<char[]>> chunks;
    char* chunkFree = nullptr; // in the current chunk
    std::size_t chunkLeft = 0;
    Chunked<std::string_view> strings;
    IdIndex stringIndex;
    // The last strings pooled: a run passes the same name to call after
    // call (the 10 s bound on profiles with 150 KB names).
    std::array<Journal::StringId, 2> recentStrings{};
    std::size_t recentNext = 0;

    // Lists of names: runs of string numbers.
    Chunked<Journal::StringId> listItems;
    struct List {
        std::size_t first;
        std::uint32_t size;
    };
    Chunked<List> lists;
    IdIndex listIndex;
    // The last lists pooled: a run asks each side's list once per
    // accelerator, and comparing the names with a list held costs less than
    // pooling each name again (the summary's 40 µs of processor time a
    // profile).
    std::array<std::uint32_t, 2> recentLists{kNoCall, kNoCall};
    std::size_t recentListNext = 0;

    Chunked<StoredCall> calls;
    IdIndex callIndex;
    // By call: the call made two after it when it was last made.
    Chunked<std::uint32_t> follows;
    // The last call made and the one before.
    std::array<std::uint32_t, 2> lastCalls{kNoCall, kNoCall};

    Chunked<std::uint32_t> steps;
    Chunked<Repetition> repetitions;
};

} // namespace detail

// The host's way in to add calls.
detail::JournalStore& writableStore(Journal& journal);

} // namespace simhost
