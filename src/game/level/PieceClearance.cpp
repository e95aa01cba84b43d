#include "level/PieceClearance.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"

using engine::Vec3;

namespace piece_clearance {

namespace {

// A box seen from above: centre, two unit axes on the ground and the half size along each, with
// its height range. Stage pieces and the character only ever turn about the vertical.
struct Footprint {
    Vec3 centre{0.f};
    Vec3 axis[2]{Vec3(1.f, 0.f, 0.f), Vec3(0.f, 0.f, 1.f)};
    float half[2]{0.f, 0.f};
    float bottom = 0.f;
    float top = 0.f;
};

Vec3 Flat(const Vec3& v) {
    const Vec3 f(v.x, 0.f, v.z);
    const float len = glm::length(f);
    return len > 1e-6f ? f / len : Vec3(1.f, 0.f, 0.f);
}

Footprint Of(const engine::BoxCollider& box) {
    const engine::WorldShape s = box.worldShape();
    Footprint f;
    f.centre = Vec3(s.position.x, 0.f, s.position.z);
    f.axis[0] = Flat(s.rotation * Vec3(1.f, 0.f, 0.f));
    f.axis[1] = Flat(s.rotation * Vec3(0.f, 0.f, 1.f));
    f.half[0] = s.halfExtents.x;
    f.half[1] = s.halfExtents.z;
    f.bottom = s.position.y - s.halfExtents.y;
    f.top = s.position.y + s.halfExtents.y;
    return f;
}

// Half the character's width along `axis` (its box turned by its facing).
float HalfAlong(const Footprint& c, const Vec3& axis) {
    return c.half[0] * std::abs(glm::dot(c.axis[0], axis)) + c.half[1] * std::abs(glm::dot(c.axis[1], axis));
}

// The piece box reaches into the character: their footprints overlap and the box stands higher
// above the feet than a step.
bool ReachesInto(const Footprint& piece, const Footprint& c, bool anyHeight = false) {
    if (!anyHeight && (piece.top <= c.bottom + kStepHeight || piece.bottom >= c.top)) return false;
    const Vec3 d = c.centre - piece.centre;
    for (int i = 0; i < 2; ++i)
        if (std::abs(glm::dot(d, piece.axis[i])) >= piece.half[i] + HalfAlong(c, piece.axis[i])) return false;
    return true;
}

// Where the character's centre goes to leave `piece` on side `sign` of its axis `i`.
Vec3 ExitPoint(const Footprint& piece, const Footprint& c, int i, float sign) {
    const Vec3& a = piece.axis[i];
    const float now = glm::dot(c.centre - piece.centre, a);
    const float out = sign * (piece.half[i] + HalfAlong(c, a) + kGap);
    return c.centre + a * (out - now);
}

// Floor at the feet's height under `at` and room for the body there.
bool FreeFloor(const Footprint& c, const Vec3& at, const engine::BoxCollider& body) {
    const engine::LayerMask everything{engine::Physics::kDefaultRaycastLayers.bits &
                                       ~engine::LayerMask::GetMask({"Player"}).bits};
    const float height = c.top - c.bottom;
    engine::RaycastHit hit;
    const Vec3 from(at.x, c.bottom + height * 0.5f, at.z);
    if (!engine::Physics::Raycast(from, Vec3(0.f, -1.f, 0.f), height * 0.5f + kFloorDrop, everything, &hit))
        return false;
    if (hit.point.y > c.bottom + kStepHeight) return false;
    // The body, lifted off the floor by a step, must touch nothing.
    const engine::WorldShape s = body.worldShape();
    const Vec3 half(s.halfExtents.x, (height - kStepHeight) * 0.5f, s.halfExtents.z);
    const Vec3 centre(at.x, c.bottom + kStepHeight + half.y, at.z);
    std::vector<engine::Collider*> found;
    engine::Physics::OverlapBox(centre, half, s.rotation, everything, found);
    for (engine::Collider* other : found)
        if (other != &body) return false;
    return true;
}

bool CentreInsideRing(const Piece& piece, const Footprint& c) {
    // The ring's outer edge in the cage's own turn: the bars' corners, as far out as they go.
    const Vec3 centre(piece.ring->position().x, 0.f, piece.ring->position().z);
    const Vec3 axis[2]{Flat(piece.ring->rotation() * Vec3(1.f, 0.f, 0.f)),
                       Flat(piece.ring->rotation() * Vec3(0.f, 0.f, 1.f))};
    for (int i = 0; i < 2; ++i) {
        float lo = 0.f, hi = 0.f;
        for (engine::BoxCollider* box : piece.boxes) {
            const Footprint b = Of(*box);
            const float mid = glm::dot(b.centre - centre, axis[i]);
            const float reach = b.half[0] * std::abs(glm::dot(b.axis[0], axis[i])) +
                                b.half[1] * std::abs(glm::dot(b.axis[1], axis[i]));
            lo = std::min(lo, mid - reach);
            hi = std::max(hi, mid + reach);
        }
        const float at = glm::dot(c.centre - centre, axis[i]);
        if (at < lo || at > hi) return false;
    }
    return true;
}

}  // namespace

bool InsideRing(const Piece& piece, const engine::BoxCollider& body) {
    return piece.ring && !piece.boxes.empty() && CentreInsideRing(piece, Of(body));
}

std::vector<engine::BoxCollider*> SolidBoxes(engine::Transform& root) {
    std::vector<engine::BoxCollider*> all, solid;
    root.gameObject().GetComponentsInChildren(all);
    for (engine::BoxCollider* b : all)
        if (b->enabled() && !b->isTrigger) solid.push_back(b);
    return solid;
}

Outcome ClearCharacter(const Piece& piece, engine::Transform& character, const engine::BoxCollider& body,
                       bool heldInRing) {
    const bool anyHeight = piece.ring && heldInRing;
    Outcome outcome = Outcome::Untouched;
    // A corner of a cage reaches into the character with two bars: each is cleared in turn.
    for (int pass = 0; pass < 4; ++pass) {
        const Footprint c = Of(body);
        const Footprint* into = nullptr;
        std::vector<Footprint> boxes;
        boxes.reserve(piece.boxes.size());
        for (engine::BoxCollider* box : piece.boxes) boxes.push_back(Of(*box));
        for (const Footprint& b : boxes)
            if (ReachesInto(b, c, anyHeight)) {
                into = &b;
                break;
            }
        if (!into) return outcome;

        // Ways out, best first, each with whether it must end on free floor.
        struct Way {
            Vec3 at;
            bool needsFloor;
        };
        std::vector<Way> ways;
        if (piece.ring) {
            // Across the bar, toward the cage's centre or away from it.
            const int thin = into->half[0] <= into->half[1] ? 0 : 1;
            const Vec3 ringCentre(piece.ring->position().x, 0.f, piece.ring->position().z);
            const float inward = glm::dot(ringCentre - into->centre, into->axis[thin]) >= 0.f ? 1.f : -1.f;
            const Vec3 in = ExitPoint(*into, c, thin, inward);
            if (anyHeight || CentreInsideRing(piece, c)) {
                ways.push_back({in, false});
            } else {
                ways.push_back({ExitPoint(*into, c, thin, -inward), true});
                ways.push_back({in, false});
            }
        } else {
            for (int i = 0; i < 2; ++i)
                for (float sign : {1.f, -1.f}) ways.push_back({ExitPoint(*into, c, i, sign), true});
            std::stable_sort(ways.begin(), ways.end(), [&](const Way& a, const Way& b) {
                return glm::length(a.at - c.centre) < glm::length(b.at - c.centre);
            });
            if (piece.driver) {
                // The side of the piece that faces the switch or lever goes first.
                const Vec3 toDriver(piece.driver->position().x - into->centre.x, 0.f,
                                    piece.driver->position().z - into->centre.z);
                auto facing = [&](const Way& w) { return glm::dot(w.at - into->centre, toDriver); };
                auto best = std::max_element(ways.begin(), ways.end(), [&](const Way& a, const Way& b) {
                    return facing(a) < facing(b);
                });
                if (glm::length(toDriver) > 1e-3f) std::rotate(ways.begin(), best, best + 1);
            }
        }

        const Way* chosen = nullptr;
        for (const Way& w : ways) {
            if (w.needsFloor) {
                Footprint moved = c;
                moved.centre = w.at;
                bool clearOfPiece = true;
                for (const Footprint& b : boxes) clearOfPiece = clearOfPiece && !ReachesInto(b, moved);
                if (!clearOfPiece || !FreeFloor(c, w.at, body)) continue;
            }
            chosen = &w;
            break;
        }
        if (!chosen) return Outcome::Trapped;
        const Vec3 p = character.position();
        character.SetPosition(Vec3(p.x + chosen->at.x - c.centre.x, p.y, p.z + chosen->at.z - c.centre.z));
        outcome = Outcome::Pushed;
    }
    return outcome;
}

}  // namespace piece_clearance
