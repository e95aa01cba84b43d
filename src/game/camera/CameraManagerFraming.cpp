/*
 * Finds a camera position, at a fixed rotation, from which a stage's important points are on
 * screen and clear of the interface. StageMarks turns the stage into world points and PlayCovers
 * gives the interface's boxes as viewport fractions. Frame has Solve fit the points into a screen
 * box, then shrinks that box and solves again while a point still falls under a cover. Misplaced
 * projects the points once more with looser margins, giving Frame its last verdict and readable
 * text for messages. Nothing is kept between calls.
 */
#include "camera/CameraManagerFraming.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "camera/CanonPlatform.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "level/GolemCPI.h"
#include "level/GolemManager.h"
#include "level/MineManager.h"
#include "level/MonsterManager.h"
#include "level/ObstacleManager.h"
#include "presentation/MinePreview.h"

namespace framing {

// The angle is read back from the projection matrix, whose [1][1] term is 1 / tan(fovY / 2) for a
// perspective camera: 1.732 gives 60 degrees. A term that is not positive falls back to the
// camera's own field of view.
View ViewOf(const engine::Camera& camera, const engine::Quat& rotation, float aspect) {
    View v;
    v.rotation = rotation;
    v.aspect = aspect;
    const engine::Mat4 proj = camera.ProjectionMatrix(aspect);
    v.fovY = proj[1][1] > 0.f ? 2.f * std::atan(1.f / proj[1][1]) * engine::kRad2Deg : camera.fieldOfView;
    return v;
}

namespace {

using engine::Vec2;
using engine::Vec3;

// The interface's layout units: the canvases scale a 1080-wide reference to the screen's width.
constexpr float kCanvasWidth = 1080.f;

struct Axes {
    Vec3 right, up, forward;
};

Axes AxesOf(const engine::Quat& q) { return {q * Vec3(1.f, 0.f, 0.f), q * Vec3(0.f, 1.f, 0.f), q * Vec3(0.f, 0.f, 1.f)}; }

// A box given in canvas units from the top left (x right, y down) as viewport fractions.
ScreenBox FromTopLeft(float aspect, float x0, float y0, float x1, float y1) {
    // Canvas height follows from the fixed width: an aspect of 9/16 gives 1080 / 0.5625 = 1920
    // units. Because y is flipped here, the lower edge y1 becomes yMin, so a bar 250 units deep
    // starts at 1 - 250 / 1920 = 0.87.
    const float h = kCanvasWidth / aspect;
    return {x0 / kCanvasWidth, 1.f - y1 / h, x1 / kCanvasWidth, 1.f - y0 / h};
}

ScreenBox FromBottomLeft(float aspect, float x0, float y0, float x1, float y1) {
    const float h = kCanvasWidth / aspect;
    return {x0 / kCanvasWidth, y0 / h, x1 / kCanvasWidth, y1 / h};
}

ScreenBox Grown(const ScreenBox& b, float mx, float my) { return {b.xMin - mx, b.yMin - my, b.xMax + mx, b.yMax + my}; }

// The pull-back and sideways range that fit every mark inside `box`, for one pull-back.
struct Fit {
    bool ok = false;
    float sxLo = 0.f, sxHi = 0.f, syLo = 0.f, syHi = 0.f;
};

// Intersects, over the marks, the camera shifts that keep each one inside the box. The sentinels
// leave the range open until the first mark narrows it, and ok stays false if a mark is less than
// a metre ahead.
Fit FitAt(const std::vector<Vec3>& local, float tx, float ty, const ScreenBox& box, float pull) {
    Fit f;
    f.sxLo = f.syLo = -1e30f;
    f.sxHi = f.syHi = 1e30f;
    for (const Vec3& q : local) {
        const float d = q.z + pull;
        if (d < 1.f) return f;  // behind or at the lens
        // The box's right edge limits the shift from below, its left edge from above. With q.x =
        // 3, d = 10, tx = 0.5 and a box from 0.1 to 0.9, the shift may run from 3 - 4 = -1 to 3 +
        // 4 = 7.
        f.sxLo = std::max(f.sxLo, q.x - (2.f * box.xMax - 1.f) * d * tx);
        f.sxHi = std::min(f.sxHi, q.x - (2.f * box.xMin - 1.f) * d * tx);
        f.syLo = std::max(f.syLo, q.y - (2.f * box.yMax - 1.f) * d * ty);
        f.syHi = std::min(f.syHi, q.y - (2.f * box.yMin - 1.f) * d * ty);
    }
    f.ok = f.sxLo <= f.sxHi && f.syLo <= f.syHi;
    return f;
}

// The least pull-back that fits the marks in `box`, and the sideways shift nearest to none.
Result Solve(const View& view, const Vec3& base, const std::vector<Mark>& marks, const ScreenBox& box) {
    const Axes a = AxesOf(view.rotation);
    const float ty = std::tan(view.fovY * 0.5f * engine::kDeg2Rad);
    const float tx = ty * view.aspect;
    std::vector<Vec3> local;
    local.reserve(marks.size());
    for (const Mark& m : marks) {
        const Vec3 d = m.point - base;
        // In camera axes relative to the base, pulling back simply adds to z, so the search needs
        // no new projection for each trial.
        local.push_back({glm::dot(d, a.right), glm::dot(d, a.up), glm::dot(d, a.forward)});
    }
    Result r;
    r.position = base;
    if (local.empty()) {
        r.framed = true;
        return r;
    }
    // The furthest pull-back is tried first: if the marks don't fit there, no smaller one can fit
    // them either, and the search is skipped.
    Fit fit = FitAt(local, tx, ty, box, kMaxPullBack);
    float pull = kMaxPullBack;
    if (fit.ok) {
        // The fitting ranges only widen as the camera goes back: search the least pull-back.
        float lo = 0.f, hi = kMaxPullBack;
        if (FitAt(local, tx, ty, box, 0.f).ok) hi = 0.f;
        // hi is a pull-back known to fit throughout, so the result fits even though the search
        // stops within a centimetre. From 70 metres that takes 13 halvings; a fit at 0 makes hi
        // equal lo and skips the loop.
        for (int i = 0; i < 40 && hi - lo > 0.01f; ++i) {
            const float mid = (lo + hi) * 0.5f;
            (FitAt(local, tx, ty, box, mid).ok ? hi : lo) = mid;
        }
        pull = hi;
        fit = FitAt(local, tx, ty, box, pull);
    }
    r.framed = fit.ok;
    r.pullBack = pull;
    // Clamping zero into the range gives the smallest shift: a range of -1 to 7 gives 0, while 2
    // to 7 gives 2. Without a fit the range may be inverted, which clamp does not allow, so the
    // shift stays 0.
    const float sx = fit.ok ? std::clamp(0.f, fit.sxLo, fit.sxHi) : 0.f;
    const float sy = fit.ok ? std::clamp(0.f, fit.syLo, fit.syHi) : 0.f;
    r.position = base + a.right * sx + a.up * sy - a.forward * pull;
    return r;
}

// Looks at the projected place only, not at depth, so the camera must already have every mark in
// front of it, as a successful Solve ensures.
const Mark* UnderCover(const View& view, const Vec3& cam, const std::vector<Mark>& marks, const Cover& c, float mx, float my) {
    const ScreenBox grown = Grown(c.box, mx, my);
    for (const Mark& m : marks)
        if (grown.Contains(Project(view, cam, m.point))) return &m;
    return nullptr;
}

// Climbs from the object and stops at the stage before testing the stage's own switch. An object
// outside the stage is tested up to its root instead, and counts when no ancestor is off.
bool ActiveBelow(const engine::GameObject& o, const engine::GameObject& stage) {
    // Whether the stage itself is on does not matter: the stage that is played is.
    for (const engine::Transform* t = &o.transform(); t; t = t->parent()) {
        if (&t->gameObject() == &stage) return true;
        if (!t->gameObject().activeSelf()) return false;
    }
    return true;
}

// Inactive renderers are fetched too, since the stage itself may be off, and ActiveBelow then
// drops those switched off beneath it.
void AddPiece(const engine::GameObject& piece, const engine::GameObject& stage, std::vector<Mark>& out) {
    if (!ActiveBelow(piece, stage)) return;
    const std::string path = engine::ObjectPath(&piece);
    std::vector<engine::MeshRenderer*> renderers;
    piece.GetComponentsInChildren(renderers, /*includeInactive=*/true);
    bool any = false;
    for (const engine::MeshRenderer* r : renderers) {
        if (!r || !r->mesh || !ActiveBelow(r->gameObject(), stage)) continue;
        const Vec3 lo = r->mesh->boundsMin(), hi = r->mesh->boundsMax();
        for (int i = 0; i < 8; ++i) {
            // The three bits of i choose low or high on each axis: i = 5 gives hi.x, lo.y, hi.z.
            // Transforming each corner keeps the piece's rotation and scale in the marks.
            const Vec3 c{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
            out.push_back({path, r->transform().TransformPoint(c)});
        }
        any = true;
    }
    // A piece with no active mesh still has to be in view, so its origin stands in for it.
    if (!any) out.push_back({path, piece.transform().position()});
}

}  // namespace

std::vector<Cover> PlayCovers(float aspect, bool firstStage) {
    const float h = kCanvasWidth / aspect;
    std::vector<Cover> covers = {
        // Retry, the stage number on its backing, settings.
        {"the top bar", FromTopLeft(aspect, 0.f, 0.f, kCanvasWidth, 250.f)},
        // The tile with its caption under it.
        {"the MORE GAMES tile", FromTopLeft(aspect, 0.f, 575.f, 225.f, 800.f)},
        {"the skip button", FromTopLeft(aspect, 780.f, 400.f, 1060.f, 542.f)},
        {"the ad banner", FromBottomLeft(aspect, 0.f, 0.f, kCanvasWidth, 150.f)},
    };
    if (firstStage) covers.push_back({"the first stage's hint", FromBottomLeft(aspect, 180.f, 250.f, 900.f, 610.f)});
    (void)h;
    return covers;
}

// A point behind the camera comes out mirrored and may still land between 0 and 1, so callers that
// can meet one must check depth as well.
Vec2 Project(const View& view, const Vec3& cam, const Vec3& point, float* depth) {
    const Axes a = AxesOf(view.rotation);
    const Vec3 d = point - cam;
    const float z = glm::dot(d, a.forward);
    if (depth) *depth = z;
    const float ty = std::tan(view.fovY * 0.5f * engine::kDeg2Rad);
    const float zz = std::fabs(z) > 1e-6f ? z : 1e-6f;
    return {0.5f + 0.5f * glm::dot(d, a.right) / (zz * ty * view.aspect), 0.5f + 0.5f * glm::dot(d, a.up) / (zz * ty)};
}

Result Frame(const View& view, const Vec3& base, const std::vector<Mark>& marks, const std::vector<Cover>& covers) {
    // Scaling by the aspect makes the vertical margin as long on screen as the horizontal one: at
    // 9/16, 0.04 of the width is 0.0225 of the height.
    const float mx = kEdgeMargin, my = kEdgeMargin * view.aspect;
    ScreenBox box{mx, my, 1.f - mx, 1.f - my};
    Result r = Solve(view, base, marks, box);
    // A mark under a cover: give up the side of the screen that cover takes (the cut that keeps
    // the most screen), and fit again.
    for (std::size_t round = 0; r.framed && round <= covers.size() + 2; ++round) {
        const Cover* hit = nullptr;
        for (const Cover& c : covers)
            if (UnderCover(view, r.position, marks, c, mx, my)) {
                hit = &c;
                break;
            }
        if (!hit) return r;
        // The cover is grown by the margin before cutting, so marks fitted to the new box also
        // keep their distance from it. At 9/16 the top bar's lower edge moves from 0.87 to about
        // 0.847, and only the cut below it has any area.
        const ScreenBox g = Grown(hit->box, mx, my);
        const ScreenBox cuts[] = {
            {box.xMin, box.yMin, box.xMax, std::min(box.yMax, g.yMin)},  // keep what is below it
            {box.xMin, std::max(box.yMin, g.yMax), box.xMax, box.yMax},  // above it
            {std::max(box.xMin, g.xMax), box.yMin, box.xMax, box.yMax},  // right of it
            {box.xMin, box.yMin, std::min(box.xMax, g.xMin), box.yMax},  // left of it
        };
        const ScreenBox* best = nullptr;
        for (const ScreenBox& c : cuts)
            if (!best || c.Area() > best->Area()) best = &c;
        // Cuts add up and are not undone, so covers can use up the whole box; the last position is
        // then returned as not framed.
        if (best->Area() <= 0.f) {
            r.framed = false;
            return r;
        }
        box = *best;
        r = Solve(view, base, marks, box);
    }
    // Reached when a fit failed or the rounds ran out. Misplaced asks for half the margin, so a
    // mark resting on a cut's edge, which UnderCover still counts as a hit, can pass here.
    if (r.framed) r.framed = Misplaced(view, r.position, marks, covers).empty();
    return r;
}

std::vector<Mark> StageMarks(const engine::GameObject& stage, bool withFloors) {
    std::vector<Mark> out;
    std::vector<ObstacleManager*> obstacles;
    stage.GetComponentsInChildren(obstacles, /*includeInactive=*/true);
    using Type = ObstacleManager::eObstacleType;
    for (const ObstacleManager* o : obstacles) {
        if (!o) continue;
        const Type t = o->m_obstacleType;
        if (t == Type::SwitchOpen || t == Type::SwitchClose || t == Type::Lever || t == Type::Goal)
            AddPiece(o->gameObject(), stage, out);
        // A switched-off obstacle brings no doors into the frame. Doors are taken from an active
        // obstacle of whatever type, and one listed by two obstacles is added twice, which leaves
        // the fit unchanged.
        if (!ActiveBelow(o->gameObject(), stage)) continue;
        for (const auto* list : {&o->m_openDoorObj, &o->m_closeDoorObj})
            for (const engine::GameObject* door : *list)
                if (door) AddPiece(*door, stage, out);
    }
    // The null pointer passed in only carries the component type and is not dereferenced.
    auto addAll = [&](auto* tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        std::vector<T*> found;
        stage.GetComponentsInChildren(found, /*includeInactive=*/true);
        for (const T* c : found)
            if (c) AddPiece(c->gameObject(), stage, out);
    };
    addAll(static_cast<GolemManager*>(nullptr));
    addAll(static_cast<GolemCPI*>(nullptr));
    addAll(static_cast<MonsterManager*>(nullptr));
    addAll(static_cast<MineManager*>(nullptr));
    addAll(static_cast<CanonPlatform*>(nullptr));
    // A mine waiting hidden shows where it waits (its preview stands on the mine's root).
    addAll(static_cast<MinePreview*>(nullptr));
    if (withFloors) {
        // The floors and walls the pieces stand in: a lever's corridor, a switch's island.
        std::vector<engine::MeshRenderer*> renderers;
        stage.GetComponentsInChildren(renderers, /*includeInactive=*/true);
        for (const engine::MeshRenderer* r : renderers)
            if (r && r->staticBatching) AddPiece(r->gameObject(), stage, out);
    }
    // The character's start spot (it stands about a metre tall).
    std::vector<const engine::GameObject*> starts;
    // The lambda takes itself as an argument in order to recurse, and visits inactive objects too.
    auto walk = [&](auto&& self, const engine::GameObject& o) -> void {
        if (o.CompareTag("PlayerStartPos")) starts.push_back(&o);
        for (const engine::Transform* c : o.transform().children())
            if (c) self(self, c->gameObject());
    };
    walk(walk, stage);
    for (const engine::GameObject* s : starts) {
        const Vec3 p = s->transform().position();
        out.push_back({"the character's start", p});
        out.push_back({"the character's start", p + Vec3(0.f, 1.5f, 0.f)});
    }
    return out;
}

// Takes the first goal found, even an inactive one, unlike StageMarks, which leaves out inactive
// pieces.
const engine::Transform* GoalOf(const engine::GameObject& stage) {
    std::vector<ObstacleManager*> obstacles;
    stage.GetComponentsInChildren(obstacles, /*includeInactive=*/true);
    for (const ObstacleManager* o : obstacles)
        if (o && o->m_obstacleType == ObstacleManager::eObstacleType::Goal)
            return o->m_portalTf ? o->m_portalTf : &o->transform();
    return nullptr;
}

std::vector<std::string> Misplaced(const View& view, const Vec3& cam, const std::vector<Mark>& marks,
                                   const std::vector<Cover>& covers) {
    std::vector<std::string> out;
    const float mx = kEdgeMargin * 0.5f, my = kEdgeMargin * 0.5f * view.aspect;
    const ScreenBox inside{mx, my, 1.f - mx, 1.f - my};
    std::string lastPiece;
    for (const Mark& m : marks) {
        // Skips further marks of the piece last reported, which works because AddPiece puts a
        // piece's marks next to each other. A piece added again later can be reported again.
        if (m.piece == lastPiece) continue;  // one line per piece
        float depth = 0.f;
        const Vec2 p = Project(view, cam, m.point, &depth);
        std::string why;
        if (depth <= 0.f || !inside.Contains(p)) {
            why = "off the screen or at its edge";
        } else {
            for (const Cover& c : covers)
                if (c.box.Contains(p)) {
                    why = "under " + c.name;
                    break;
                }
        }
        if (why.empty()) continue;
        char where[64];
        std::snprintf(where, sizeof where, " (at %.2f, %.2f of the screen)", double(p.x), double(p.y));
        out.push_back(m.piece + ": " + why + where);
        lastPiece = m.piece;
    }
    return out;
}

}  // namespace framing
