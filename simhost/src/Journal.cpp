// The journal: how the calls are held, and each record's call.
#include "simhost/Journal.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

#include "simhost/src/JournalStore.h"

namespace simhost {
namespace detail {
namespace {

constexpr std::size_t kChunk = std::size_t{1} << 20;

// A chunk's bytes, left as they come: each is written before it is read, and
// zeroing 1 MiB per run was a quarter of a summary's work per profile.
std::unique_ptr<char[]> uninitialised(std::size_t size) {
    return std::unique_ptr<char[]>(new char[size]); // NOLINT(cppcoreguidelines-owning-memory)
}

// Eight bytes a step, multiplied in; the index spreads the bits. Inline and
// cheaper than std::hash's out-of-line hash of the bytes for the short names
// of a run (the summary's 40 µs of processor time a profile).
std::size_t hashOf(std::string_view text) {
    constexpr std::uint64_t kMultiplier = 0x9e3779b97f4a7c15ULL;
    std::uint64_t h = text.size() * kMultiplier;
    const char* bytes = text.data();
    std::size_t left = text.size();
    for (; left >= 8; left -= 8, bytes += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes, 8);
        h = (h ^ word) * kMultiplier;
        h ^= h >> 29;
    }
    if (left > 0) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes, left);
        h = (h ^ word) * kMultiplier;
        h ^= h >> 29;
    }
    return h; // std::size_t is 64 bits on every target built
}

// Folds one value into a running hash. The result depends on the order of the values, so the lists
// (a, b) and (b, a) normally hash apart.
std::size_t mix(std::size_t seed, std::uint64_t value) {
    return seed ^
           (std::hash<std::uint64_t>()(value) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// Covers every field that operator== compares. IdIndex stores no hashes and asks for them again
// when it grows, so this must depend on nothing but the stored call.
std::size_t hashOf(const StoredCall& c) {
    std::size_t h = mix(0, static_cast<std::uint64_t>(c.op));
    // The small fields are packed into separate bits of one word: textArgs in bit 0, argCount from
    // bit 1, value in bit 8, kind from bit 16 and object from bit 24. Two textual arguments thus
    // make the lowest byte 2 * 2 + 1 = 5.
    h = mix(h, (std::uint64_t{c.object} << 24) |
                   (std::uint64_t{static_cast<std::uint8_t>(c.kind)} << 16) |
                   (std::uint64_t{c.value} << 8) | (std::uint64_t{c.argCount} << 1) |
                   std::uint64_t{c.textArgs});
    h = mix(h, (std::uint64_t{c.args[0]} << 32) | c.args[1]);
    return mix(h, c.answer);
}

// A template because internList() hashes a new list from its vector, while the index rehashes old
// ones from the listItems deque; the same ids must give the same hash either way.
template <class Ids> std::size_t hashOfIds(const Ids& ids, std::size_t first, std::size_t size) {
    std::size_t h = mix(0, size);
    for (std::size_t k = 0; k < size; ++k) {
        h = mix(h, ids[first + k]);
    }
    return h;
}

const std::vector<std::string>& noNames() {
    static const std::vector<std::string> none;
    return none;
}

// Shifts the enumerator up by one so that 0 can mean no object; fill() takes the one off again.
std::uint8_t objectCode(std::optional<Object> object) {
    return object ? static_cast<std::uint8_t>(static_cast<std::uint8_t>(*object) + 1) : 0;
}

// Turns a size into a 32-bit number and refuses 2^32 - 1 and above. That keeps kNoCall from ever
// being a real call, and keeps id + 1 in IdIndex from wrapping to 0, its mark for a free slot.
std::uint32_t narrow(std::size_t n) {
    if (n >= std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("simhost: the journal holds 2^32 - 1 of a kind at most");
    }
    return static_cast<std::uint32_t>(n);
}

} // namespace

Journal::StringId JournalStore::intern(std::string_view text) {
    for (const Journal::StringId id : recentStrings) {
        if (id < strings.size() && strings[id] == text) {
            return id;
        }
    }
    const std::size_t hash = hashOf(text);
    Journal::StringId id = 0;
    if (const auto found =
            stringIndex.find(hash, [&](std::uint32_t k) { return strings[k] == text; })) {
        id = *found;
    } else {
        id = narrow(strings.size());
        char* bytes = nullptr;
        if (text.empty()) {
            // No bytes to hold.
        } else if (text.size() > kChunk / 4) {
            chunks.push_back(uninitialised(text.size()));
            bytes = chunks.back().get();
        } else {
            if (text.size() > chunkLeft) {
                chunks.push_back(uninitialised(kChunk));
                chunkFree = chunks.back().get();
                chunkLeft = kChunk;
            }
            bytes = chunkFree;
            chunkFree += text.size();
            chunkLeft -= text.size();
        }
        if (bytes != nullptr) {
            std::memcpy(bytes, text.data(), text.size());
        }
        strings.push_back(std::string_view(bytes, text.size()));
        try {
            stringIndex.insert(id, hash, [&](std::uint32_t k) { return hashOf(strings[k]); });
        } catch (...) {
            strings.pop_back();
            throw;
        }
    }
    recentStrings[recentNext] = id;
    recentNext = (recentNext + 1) % recentStrings.size();
    return id;
}

bool JournalStore::holds(std::uint32_t list, const std::vector<std::string>& names) const {
    if (list >= lists.size() || lists[list].size != names.size()) {
        return false;
    }
    for (std::size_t k = 0; k < names.size(); ++k) {
        if (strings[listItems[lists[list].first + k]] != names[k]) {
            return false;
        }
    }
    return true;
}

std::uint32_t JournalStore::internList(const std::vector<std::string>& names) {
    for (const std::uint32_t id : recentLists) {
        if (holds(id, names)) {
            return id;
        }
    }
    const std::uint32_t id = pooledList(names);
    recentLists[recentListNext] = id;
    recentListNext = (recentListNext + 1) % recentLists.size();
    return id;
}

std::uint32_t JournalStore::pooledList(const std::vector<std::string>& names) {
    std::vector<Journal::StringId> ids;
    ids.reserve(names.size());
    for (const std::string& name : names) {
        ids.push_back(intern(name));
    }
    const std::size_t hash = hashOfIds(ids, 0, ids.size());
    const auto same = [&](std::uint32_t k) {
        if (lists[k].size != ids.size()) {
            return false;
        }
        for (std::size_t i = 0; i < ids.size(); ++i) {
            if (listItems[lists[k].first + i] != ids[i]) {
                return false;
            }
        }
        return true;
    };
    if (const auto found = listIndex.find(hash, same)) {
        return *found;
    }
    const std::uint32_t id = narrow(lists.size());
    const std::size_t first = listItems.size();
    try {
        for (const Journal::StringId item : ids) {
            listItems.push_back(item);
        }
        lists.push_back({first, narrow(ids.size())});
        listIndex.insert(id, hash, [&](std::uint32_t k) {
            return hashOfIds(listItems, lists[k].first, lists[k].size);
        });
    } catch (...) {
        listItems.shrink(first);
        lists.shrink(id);
        throw;
    }
    return id;
}

std::uint32_t JournalStore::internCall(const StoredCall& call) {
    const std::size_t hash = hashOf(call);
    if (const auto found =
            callIndex.find(hash, [&](std::uint32_t k) { return calls[k] == call; })) {
        return *found;
    }
    const auto id = narrow(calls.size());
    calls.push_back(call);
    try {
        follows.push_back(kNoCall);
        callIndex.insert(id, hash, [&](std::uint32_t k) { return hashOf(calls[k]); });
    } catch (...) {
        calls.pop_back();
        follows.shrink(calls.size());
        throw;
    }
    return id;
}

// A call that repeats the one or two steps before it extends a repetition
// of them; any other is a new step.
void JournalStore::append(std::uint32_t call) {
    // A repetition is open while no step has been added since it began, that is, while its at is
    // still the number of steps.
    if (!repetitions.empty() && repetitions.back().at == steps.size()) {
        Repetition& open = repetitions.back();
        // The call that would continue the pattern: for steps A B with partial 1 it is steps[2 - 2
        // + 1], which is B. Completing the pattern moves the count from partial to times, so
        // partial stays below width.
        if (steps[open.at - open.width + open.partial] == call) {
            if (++open.partial == open.width) {
                open.partial = 0;
                ++open.times;
            }
            ++size;
            return;
        }
        // The repetition ends here; the calls of its last one, begun, become steps.
        const Repetition ended = open;
        // An unfinished round exists only at width 2 and is then one call long, so one step is
        // enough. For A B A C, the second A was held as {2, 0, 2, 1}; it becomes a step, the empty
        // repetition goes, and the steps end as A B A C.
        if (ended.partial > 0) {
            steps.push_back(steps[ended.at - ended.width]);
            if (ended.times == 0) {
                repetitions.pop_back();
            } else {
                repetitions.back().partial = 0;
            }
        }
    }
    // Read only now, because the step added above may itself be the one that the new call repeats,
    // as in A B A A.
    const std::size_t n = steps.size();
    // A repetition follows a step, never another repetition.
    const bool free = repetitions.empty() || repetitions.back().at != n;
    // The nearer match is tried first. A A gives step A and {1, 1, 1, 0}, one whole repetition; A
    // B A gives steps A B and {2, 0, 2, 1}, a round of two that has only begun.
    if (free && n >= 1 && steps[n - 1] == call) {
        repetitions.push_back({n, 1, 1, 0});
    } else if (free && n >= 2 && steps[n - 2] == call) {
        repetitions.push_back({n, 0, 2, 1});
    } else {
        steps.push_back(call);
    }
    ++size;
}

// Compares a call as the host passes it with a stored one, without pooling any of its text. It has
// to agree with the way add() fills a StoredCall: a field encoded differently there must be
// compared differently here.
bool JournalStore::matches(const StoredCall& c, Op op, std::optional<Object> object,
                           const CallArgs& args, const CallAnswer& answer) const {
    if (c.op != op || c.object != objectCode(object) || c.kind != answer.kind ||
        c.argCount != args.count || c.textArgs != args.text) {
        return false;
    }
    for (std::size_t k = 0; k < args.count && k < c.args.size(); ++k) {
        if (args.text ? strings[c.args[k]] != args.strings[k]
                      : c.args[k] != static_cast<std::uint32_t>(args.numbers[k])) {
            return false;
        }
    }
    switch (answer.kind) {
    case AnswerKind::Bool:
        return c.value == answer.value;
    case AnswerKind::Entries:
        return c.answer == answer.count;
    case AnswerKind::Handle:
        // Two null handles match on value alone; the object is compared only when there is one.
        return c.value == answer.object.has_value() &&
               (!answer.object || c.answer == static_cast<std::uint32_t>(*answer.object));
    case AnswerKind::Name:
        return strings[c.answer] == answer.name;
    case AnswerKind::NameList: {
        const List& list = lists[c.answer];
        const std::size_t names = answer.list != nullptr ? answer.list->size() : 0;
        if (list.size != names) {
            return false;
        }
        for (std::size_t k = 0; k < names; ++k) {
            if (strings[listItems[list.first + k]] != (*answer.list)[k]) {
                return false;
            }
        }
        return true;
    }
    case AnswerKind::None:
    case AnswerKind::Threw:
        return true;
    }
    return false;
}

StoredCall JournalStore::stored(Op op, std::optional<Object> object, const CallArgs& args,
                                const CallAnswer& answer) {
    StoredCall c;
    c.op = op;
    c.object = objectCode(object);
    c.kind = answer.kind;
    c.value = answer.kind == AnswerKind::Bool && answer.value;
    c.argCount = args.count;
    c.textArgs = args.text;
    for (std::size_t k = 0; k < args.count && k < c.args.size(); ++k) {
        c.args[k] =
            args.text ? intern(args.strings[k]) : static_cast<std::uint32_t>(args.numbers[k]);
    }
    switch (answer.kind) {
    case AnswerKind::Entries:
        c.answer = narrow(answer.count);
        break;
    case AnswerKind::Handle:
        c.value = answer.object.has_value();
        c.answer = answer.object ? static_cast<std::uint32_t>(*answer.object) : 0;
        break;
    case AnswerKind::Name:
        c.answer = intern(answer.name);
        break;
    case AnswerKind::NameList:
        // Both sides lvalues, so that the host's list is read in place, not
        // copied (the summary's 40 µs of processor time a profile).
        c.answer = internList(answer.list != nullptr ? *answer.list : noNames());
        break;
    case AnswerKind::None:
    case AnswerKind::Threw:
    case AnswerKind::Bool:
        break;
    }
    return c;
}

void JournalStore::add(Op op, std::optional<Object> object, const CallArgs& args,
                       const CallAnswer& answer) {
    if (!compact) {
        if (loose.size() < kLooseCalls) {
            loose.push_back(stored(op, object, args, answer));
            ++size;
            return;
        }
        compactCalls();
    }
    // Most calls repeat one of the last two, or the call that came two
    // after the one made two calls ago, as a run asks the same entries for
    // each accelerator: found without pooling anything (the 10 s bound on
    // profiles of millions of entries).
    const std::size_t n = steps.size();
    std::array<std::uint32_t, 4> candidates{};
    std::size_t count = 0;
    if (!repetitions.empty() && repetitions.back().at == n) {
        const Repetition& open = repetitions.back();
        candidates[count++] = steps[open.at - open.width + open.partial];
    }
    for (std::size_t back = 1; back <= 2 && back <= n; ++back) {
        candidates[count++] = steps[n - back];
    }
    if (lastCalls[1] != kNoCall && follows[lastCalls[1]] != kNoCall) {
        candidates[count++] = follows[lastCalls[1]];
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (matches(calls[candidates[i]], op, object, args, answer)) {
            made(candidates[i]);
            return;
        }
    }
    made(internCall(stored(op, object, args, answer)));
}

void JournalStore::compactCalls() {
    size = 0;
    try {
        for (std::size_t i = 0; i < loose.size(); ++i) {
            made(internCall(loose[i]));
        }
    } catch (...) {
        size = loose.size();
        clearSteps();
        throw;
    }
    compact = true;
    loose.clear();
}

void JournalStore::clearSteps() {
    calls.clear();
    callIndex.clear();
    follows.clear();
    lastCalls = {kNoCall, kNoCall};
    steps.clear();
    repetitions.clear();
}

std::size_t JournalStore::distinctLooseCalls() const {
    IdIndex seen;
    std::size_t distinct = 0;
    for (std::size_t i = 0; i < loose.size(); ++i) {
        const std::size_t hash = hashOf(loose[i]);
        if (!seen.find(hash, [&](std::uint32_t k) { return loose[k] == loose[i]; })) {
            seen.insert(static_cast<std::uint32_t>(i), hash,
                        [&](std::uint32_t k) { return hashOf(loose[k]); });
            ++distinct;
        }
    }
    return distinct;
}

bool JournalStore::reset() {
    // A table of this many slots (32 KiB) and one chunk are what is kept.
    constexpr std::size_t kKeptSlots = std::size_t{1} << 13;
    if (chunks.size() > 1 || (chunks.size() == 1 && chunkFree == nullptr) ||
        std::max({stringIndex.slots(), listIndex.slots(), callIndex.slots()}) > kKeptSlots) {
        return false;
    }
    size = 0;
    chunkFree = chunks.empty() ? nullptr : chunks.front().get();
    chunkLeft = chunks.empty() ? 0 : kChunk;
    strings.clear();
    stringIndex.clear();
    recentStrings = {};
    recentNext = 0;
    recentLists = {kNoCall, kNoCall};
    recentListNext = 0;
    listItems.clear();
    lists.clear();
    listIndex.clear();
    clearSteps();
    compact = false;
    loose.clear();
    return true;
}

// Takes the number of a pooled call, whose slot in follows already exists. append() comes first,
// so if it throws, follows and lastCalls still describe the calls before this one.
void JournalStore::made(std::uint32_t call) {
    append(call);
    if (lastCalls[1] != kNoCall) {
        // The slot must be written before lastCalls shifts: after A B, adding C sets follows[A] to
        // C, and only then does lastCalls become C, B.
        follows[lastCalls[1]] = call;
    }
    lastCalls = {call, lastCalls[0]};
}

} // namespace detail

namespace {

// The store of a journal gone, emptied, for the next journal to fill.
std::atomic<detail::JournalStore*> spareStore{nullptr};

void recycle(std::unique_ptr<detail::JournalStore> store) {
    if (store && store->reset()) {
        delete spareStore.exchange(store.release()); // NOLINT(cppcoreguidelines-owning-memory)
    }
}

const detail::JournalStore& emptyStore() {
    static const detail::JournalStore* empty = new detail::JournalStore();
    return *empty;
}

} // namespace

detail::JournalStore& writableStore(Journal& journal) {
    if (!journal.store_) {
        std::unique_ptr<detail::JournalStore> spare(spareStore.exchange(nullptr));
        journal.store_ = spare ? std::move(spare) : std::make_unique<detail::JournalStore>();
    }
    return *journal.store_;
}

Journal::Journal() = default;
Journal::Journal(Journal&& other) noexcept = default;
Journal& Journal::operator=(Journal&& other) noexcept {
    if (this != &other) {
        recycle(std::move(store_));
        store_ = std::move(other.store_);
    }
    return *this;
}
Journal::~Journal() { recycle(std::move(store_)); }

std::size_t Journal::size() const { return store_ ? store_->size : 0; }
std::size_t Journal::distinctCalls() const {
    if (!store_) {
        return 0;
    }
    return store_->compact ? store_->calls.size() : store_->distinctLooseCalls();
}
void Journal::clear() { recycle(std::move(store_)); }

// The id must come from a record of this journal, which also ensures that there is a store; at()
// throws for a number past the pool.
std::string_view Journal::string(StringId id) const { return store_->strings.at(id); }

// k must be below r.listSize: the items of all lists lie end to end, so a larger k would read into
// the list that follows.
std::string_view Journal::listItem(const Record& r, std::size_t k) const {
    const detail::JournalStore::List& list = store_->lists.at(static_cast<std::size_t>(r.answer));
    return string(store_->listItems.at(list.first + k));
}

// Keeps a pointer to the store, not to the journal, so clear() ends its validity, and an iterator
// made on a journal without a store does not see calls added later. load() takes no account of
// index: it reads on from the iterator's own step.
Journal::const_iterator::const_iterator(const Journal& journal, std::size_t index)
    : store_(journal.store_ ? journal.store_.get() : &emptyStore()), index_(index) {
    if (index_ < store_->size) {
        load();
    }
}

Journal::const_iterator& Journal::const_iterator::operator++() {
    if (++index_ < store_->size) {
        load();
    }
    return *this;
}

// The next call: the next step, or the next of a repetition that the last
// step began.
void Journal::const_iterator::load() {
    const detail::JournalStore& s = *store_;
    if (!s.compact) {
        // Calls kept as they come are each their own: filled in turn, with
        // nothing to look up (the summary's 40 µs of processor time a profile).
        current_ ^= 1U;
        Record& record = records_[current_];
        fill(record, s, static_cast<std::uint32_t>(index_));
        if (!isNoThrow(record.op)) {
            record.position = ++position_;
        }
        return;
    }
    std::uint32_t call = 0;
    if (left_ > 0) {
        call = pattern_[offset_];
        offset_ = (offset_ + 1) % width_;
        if (--left_ == 0) {
            ++repeat_;
        }
    } else {
        call = s.steps[step_++];
        if (repeat_ < s.repetitions.size() && s.repetitions[repeat_].at == step_) {
            const detail::Repetition& r = s.repetitions[repeat_];
            left_ = r.calls();
            width_ = r.width;
            offset_ = 0;
            for (std::size_t k = 0; k < r.width; ++k) {
                pattern_[k] = s.steps[r.at - r.width + k];
            }
            if (left_ == 0) {
                ++repeat_;
            }
        }
    }
    // Two records kept: a repetition alternates between two calls at most.
    if (ids_[current_] != call) {
        current_ ^= 1U;
        if (ids_[current_] != call) {
            ids_[current_] = call;
            fill(records_[current_], s, call);
        }
    }
    Record& record = records_[current_];
    if (!isNoThrow(record.op)) {
        record.position = ++position_;
    }
}

void Journal::const_iterator::fill(Record& record, const detail::JournalStore& s,
                                   std::uint32_t call) {
    const detail::StoredCall& c = s.compact ? s.calls[call] : s.loose[call];
    // Each field written once, rather than the record cleared and then
    // written: a walk fills one record a call (the summary's 40 µs of
    // processor time a profile). The position is load()'s.
    record.op = c.op;
    record.object =
        c.object != 0 ? std::optional<Object>(static_cast<Object>(c.object - 1)) : std::nullopt;
    record.position = 0;
    record.kind = c.kind;
    record.value = c.value;
    record.argCount = c.argCount;
    record.textArgs = c.textArgs;
    record.args = c.args;
    record.answer = c.answer;
    record.listSize = c.kind == AnswerKind::NameList ? s.lists[c.answer].size : 0;
}

// Resolves the record's numbers into strings of the Call's own, so the result stays usable after
// the journal is cleared. The record must come from this journal, as its numbers mean nothing in
// another.
Call Journal::call(const Record& r) const {
    Call c;
    c.op = r.op;
    c.object = r.object;
    c.position = r.position;
    for (std::size_t k = 0; k < r.argCount; ++k) {
        c.args.push_back(r.textArgs ? quoted(textArg(r, k)) : std::to_string(numberArg(r, k)));
    }
    c.kind = r.kind;
    c.value = r.value;
    switch (r.kind) {
    case AnswerKind::Handle:
        // A null handle leaves names empty, which answer() prints as null.
        if (r.value) {
            c.names.emplace_back(objectName(static_cast<Object>(r.answer)));
        }
        break;
    case AnswerKind::Name:
        c.names.emplace_back(name(r));
        break;
    case AnswerKind::Entries:
        c.count = static_cast<std::size_t>(r.answer);
        break;
    case AnswerKind::NameList:
        c.names.reserve(r.listSize);
        for (std::size_t k = 0; k < r.listSize; ++k) {
            c.names.emplace_back(listItem(r, k));
        }
        break;
    case AnswerKind::None:
    case AnswerKind::Threw:
    case AnswerKind::Bool:
        break;
    }
    return c;
}

std::string Journal::text(const Record& r) const { return call(r).text(); }
std::string Journal::answerText(const Record& r) const { return call(r).answerText(); }

} // namespace simhost
