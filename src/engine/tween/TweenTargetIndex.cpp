/*
 * Maps a pointer to a 32-bit list head in an open-addressed hash table where a null key marks an
 * empty slot. Find, Set and Erase probe linearly from Home until they meet the key or a gap, so
 * Set grows the table before it would be over half full.
 */
#include "engine/tween/TweenTargetIndex.h"

#include <cstddef>

namespace engine {

// Aligned pointers have zero low bits, which the multiplication keeps, so the index comes from the
// upper half. The mask needs a power-of-two size.
std::size_t TweenTargetIndex::Home(const void* key) const {
    std::uint64_t h = std::uint64_t(reinterpret_cast<std::uintptr_t>(key)) * 0x9e3779b97f4a7c15ull;
    return std::size_t(h >> 32) & (slots_.size() - 1);
}

std::uint32_t TweenTargetIndex::Find(const void* key) const {
    if (!key || count_ == 0) return kNone;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = Home(key);; i = (i + 1) & mask) {
        if (slots_[i].key == key) return slots_[i].head;
        if (!slots_[i].key) return kNone;
    }
}

void TweenTargetIndex::Set(const void* key, std::uint32_t head) {
    // With 64 slots, 32 keys fit and the next Set doubles the table first.
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = Home(key);; i = (i + 1) & mask) {
        if (slots_[i].key == key) {
            slots_[i].head = head;
            return;
        }
        if (!slots_[i].key) {
            slots_[i] = {key, head};
            ++count_;
            return;
        }
    }
}

// Linear probing with backward-shift deletion: no tombstones pile up.
void TweenTargetIndex::Erase(const void* key) {
    if (!key || count_ == 0) return;
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = Home(key);
    while (slots_[i].key != key) {
        if (!slots_[i].key) return;
        i = (i + 1) & mask;
    }
    for (std::size_t j = (i + 1) & mask; slots_[j].key; j = (j + 1) & mask) {
        std::size_t home = Home(slots_[j].key);
        // Move j back into the hole at i unless its home lies cyclically in (i, j].
        bool stays = i <= j ? (home > i && home <= j) : (home > i || home <= j);
        // With the hole at 63 and j at 0, an entry whose home is 63 moves back, while one whose
        // home is 0 stays.
        if (!stays) {
            slots_[i] = slots_[j];
            i = j;
        }
    }
    slots_[i] = Slot{};
    --count_;
}

void TweenTargetIndex::Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
    // Set counts each key again as it is reinserted.
    count_ = 0;
    for (const Slot& s : old)
        if (s.key) Set(s.key, s.head);
}

}  // namespace engine
