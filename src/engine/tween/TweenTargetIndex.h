#pragma once
// Open-addressing map from a tween target (any pointer) to the first node of the list of tweens
// naming it. It allocates only when it grows past its largest size so far.
#include <cstdint>
#include <vector>

namespace engine {

class TweenTargetIndex {
public:
    static constexpr std::uint32_t kNone = 0xffffffffu;

    std::uint32_t Find(const void* key) const;
    void Set(const void* key, std::uint32_t head);  // key must not be null
    void Erase(const void* key);
    std::size_t size() const { return count_; }

private:
    struct Slot {
        const void* key = nullptr;
        std::uint32_t head = kNone;
    };
    std::size_t Home(const void* key) const;
    void Grow();

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
};

}  // namespace engine
