#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qimora {

// Sums of a quantity and an amount per code, for reports that add up many lines themselves (a
// year of a busy shop is half a million sales lines over a hundred thousand articles). The codes
// arrive in no order, so each line would wait for its code's entry to come in from memory; lines
// are therefore queued a few dozen at a time and their entries fetched ahead of use. The table is
// open addressing over a power of two, every code compared in full.
class CodeTotals {
public:
    struct Total {
        std::string_view code;
        double quantity = 0;
        double amount = 0;
    };

    void add(std::string_view code, double quantity, double amount);
    // Every code added, in no particular order. Valid until the next add().
    std::vector<Total> totals();
    // The sums of one code (zero when it was never added), which are then set to zero: what
    // totals() lists afterwards is what was not taken.
    Total take(std::string_view code);
    // take() for each of a batch of codes (a catalogue read against the sums), their entries
    // fetched ahead of use: the result's i-th total is that of codes[i].
    std::vector<Total> take(const std::vector<std::string_view> &codes);
    bool isEmpty() const { return m_entries.empty() && m_queue.empty(); }

private:
    struct Slot {
        std::uint64_t hash = 0;
        std::uint32_t entry = 0;  // 0: empty, else the entry's index + 1
    };
    // One cache line: the sums and the code (a longer one continues in m_keys).
    static constexpr std::size_t inlineKey = 40;
    struct alignas(64) Entry {
        double quantity = 0;
        double amount = 0;
        std::uint32_t keyAt = 0;  // in m_keys, for a code longer than inlineKey
        std::uint32_t keyLength = 0;
        char key[inlineKey];
    };
    struct Queued {
        std::uint64_t hash;
        std::uint32_t keyAt;  // in m_queueKeys
        std::uint32_t keyLength;
        double quantity;
        double amount;
    };
    static constexpr std::size_t queueLength = 64;

    void flush();
    std::uint32_t *probe(std::uint64_t hash, std::string_view code);
    void grow();
    Total takeHashed(std::uint64_t hash, std::string_view code);
    std::string_view keyOf(const Entry &e) const {
        return e.keyLength <= inlineKey ? std::string_view(e.key, e.keyLength)
                                        : std::string_view(m_keys.data() + e.keyAt, e.keyLength);
    }

    std::vector<Slot> m_slots;
    std::vector<Entry> m_entries;
    std::string m_keys;
    std::vector<Queued> m_queue;
    std::string m_queueKeys;
};

}  // namespace qimora
