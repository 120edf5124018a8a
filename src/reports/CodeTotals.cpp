/*
 * Adds up quantities and amounts per code in a hash table, starting the slow memory reads ahead of
 * their use. Lines go into a queue first; a full queue, or a call that reads sums, runs flush(),
 * which finds or creates the entry of each queued code and adds the line to it. Slots hold just a
 * hash and an entry number, so growing the table moves slots and leaves the entry numbers as they
 * are.
 */
#include "reports/CodeTotals.h"

#include <functional>

namespace qimora {

namespace {

std::uint64_t hashOf(std::string_view code) {
    return std::hash<std::string_view>{}(code);
}

}  // namespace

void CodeTotals::add(std::string_view code, double quantity, double amount) {
    if (m_slots.empty())
        m_slots.resize(1024);
    const std::uint64_t hash = hashOf(code);
    __builtin_prefetch(&m_slots[hash & (m_slots.size() - 1)]);
    // The key is copied, so the caller's text need only last for this call, and it is kept as an
    // offset because m_queueKeys may move as it grows.
    m_queue.push_back(
        {hash, std::uint32_t(m_queueKeys.size()), std::uint32_t(code.size()), quantity, amount});
    m_queueKeys.append(code);
    if (m_queue.size() == queueLength)
        flush();
}

// The entry number of the code, or the empty slot where it belongs.
std::uint32_t *CodeTotals::probe(std::uint64_t hash, std::string_view code) {
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        Slot &s = m_slots[i];
        if (s.entry == 0) {
            // The free slot gets its hash here but still counts as empty until the caller stores
            // an entry number in it.
            s.hash = hash;
            return &s.entry;
        }
        if (s.hash == hash && keyOf(m_entries[s.entry - 1]) == code)
            return &s.entry;
    }
}

void CodeTotals::flush() {
    // The slots were fetched while the lines were queued; now their entries, then the sums.
    for (const Queued &q : m_queue) {
        const Slot &s = m_slots[q.hash & (m_slots.size() - 1)];
        if (s.entry != 0)
            __builtin_prefetch(&m_entries[s.entry - 1]);
    }
    for (const Queued &q : m_queue) {
        const std::string_view code(m_queueKeys.data() + q.keyAt, q.keyLength);
        std::uint32_t *entry = probe(q.hash, code);
        if (*entry == 0) {
            Entry &added = m_entries.emplace_back();
            added.keyLength = std::uint32_t(code.size());
            if (code.size() <= inlineKey) {
                code.copy(added.key, code.size());
            } else {
                added.keyAt = std::uint32_t(m_keys.size());
                m_keys.append(code);
            }
            *entry = std::uint32_t(m_entries.size());
            // At most half the slots stay in use, so a probe is sure to meet an empty one: with
            // 1024 slots the 513th entry makes 1026 > 1024 and doubles them. grow() replaces
            // m_slots and leaves `entry` dangling, so this line's sums are added first and the
            // code below is skipped.
            if (m_entries.size() * 2 > m_slots.size()) {
                Entry &e = m_entries.back();
                e.quantity += q.quantity;
                e.amount += q.amount;
                grow();
                continue;
            }
        }
        Entry &e = m_entries[*entry - 1];
        e.quantity += q.quantity;
        e.amount += q.amount;
    }
    m_queue.clear();
    m_queueKeys.clear();
}

void CodeTotals::grow() {
    std::vector<Slot> old(m_slots.size() * 2);
    old.swap(m_slots);
    const std::size_t mask = m_slots.size() - 1;
    for (const Slot &s : old) {
        if (s.entry == 0)
            continue;
        // No codes are compared, as each occupied slot holds a different entry; the stored hash is
        // enough to place it under the wider mask.
        std::size_t i = s.hash & mask;
        while (m_slots[i].entry != 0)
            i = (i + 1) & mask;
        m_slots[i] = s;
    }
}

std::vector<CodeTotals::Total> CodeTotals::totals() {
    flush();
    std::vector<Total> out;
    out.reserve(m_entries.size());
    for (const Entry &e : m_entries)
        out.push_back({keyOf(e), e.quantity, e.amount});
    return out;
}

CodeTotals::Total CodeTotals::take(std::string_view code) {
    flush();
    return takeHashed(hashOf(code), code);
}

std::vector<CodeTotals::Total> CodeTotals::take(const std::vector<std::string_view> &codes) {
    flush();
    std::vector<std::uint64_t> hashes;
    hashes.reserve(codes.size());
    for (std::string_view code : codes) {
        hashes.push_back(hashOf(code));
        if (!m_slots.empty())
            __builtin_prefetch(&m_slots[hashes.back() & (m_slots.size() - 1)]);
    }
    for (std::uint64_t hash : hashes) {
        if (m_slots.empty())
            break;
        const Slot &s = m_slots[hash & (m_slots.size() - 1)];
        if (s.entry != 0)
            __builtin_prefetch(&m_entries[s.entry - 1]);
    }
    std::vector<Total> out;
    out.reserve(codes.size());
    for (std::size_t i = 0; i < codes.size(); ++i)
        out.push_back(takeHashed(hashes[i], codes[i]));
    return out;
}

CodeTotals::Total CodeTotals::takeHashed(std::uint64_t hash, std::string_view code) {
    if (m_slots.empty())
        return {code};
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = hash & mask; m_slots[i].entry != 0; i = (i + 1) & mask) {
        const Slot &s = m_slots[i];
        if (s.hash == hash && keyOf(m_entries[s.entry - 1]) == code) {
            Entry &e = m_entries[s.entry - 1];
            const Total t{keyOf(e), e.quantity, e.amount};
            // The entry keeps its slot with zero sums, since emptying the slot would cut the probe
            // chain of codes placed beyond it. A code repeated in one batch gets its sums the
            // first time and zeros after that.
            e.quantity = e.amount = 0;
            return t;
        }
    }
    return {code};
}

}  // namespace qimora
