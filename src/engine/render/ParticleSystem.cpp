/*
 * Simulates a pool of short-lived particles, and saves, loads and range-checks their settings.
 * Play, Pause and Stop only set flags and counters; Simulate does the work each step, first ageing
 * and moving live particles, then walking the emission cycle and creating new ones through
 * EmitOne, which Emit also uses directly. Play must come before Simulate for timed emission, while
 * live particles age whether or not the system is playing. ColorOf, SizeOf and WorldPosition work
 * out the drawn values from a particle's age without changing it. The reflection table and codecs
 * at the end turn scene data into the fields that the simulation reads.
 */
#include "engine/render/ParticleSystem.h"

#include <cstdio>

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"

namespace engine {

// A constant range skips the generator, so widening one from a single value to a span shifts all
// later draws of a seeded run.
float ParticleRange::Pick(Random& r) const { return min == max ? min : r.Range(min, max); }

// Runs fn once on this system and once on each system the query finds below it. The list is
// gathered before the first call, and this system is called separately only if the query did not
// return it.
template <class Fn> void ParticleSystem::ForSelfAndChildren(bool withChildren, Fn&& fn) {
    if (!withChildren) {
        fn(*this);
        return;
    }
    std::vector<ParticleSystem*> all;
    gameObject().GetComponentsInChildren<ParticleSystem>(all, true);
    bool selfIn = std::find(all.begin(), all.end(), this) != all.end();
    if (!selfIn) fn(*this);
    for (ParticleSystem* p : all) fn(*p);
}

void ParticleSystem::Play(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleSystem& ps) {
        // Resuming only lifts the flag: cycle time, remaining delay, carry and burst counters go
        // on from where Pause left them.
        if (ps.paused_) {
            ps.paused_ = false;
            return;
        }
        // A one-shot that has finished emitting but still has live particles passes this test, so
        // it restarts at once. Its old particles stay and age out beside the new ones.
        if (ps.playing_ && !ps.stoppedEmitting_) return;  // already emitting
        ps.playing_ = true;
        ps.stoppedEmitting_ = false;
        ps.time_ = 0.f;
        ps.delayLeft_ = ps.startDelay;
        ps.emitCarry_ = 0.f;
        ps.cycle_ = 0;
        ps.burstsDone_.assign(ps.bursts.size(), 0);
        ps.ReserveForPeak();
    });
}

// For example, rate 10 and lifetime 5 give 10 * 5 + 1 = 51. A looping burst of 10 with a duration
// of 5 adds 10 * (1 + 5/5) = 20, so 71 are reserved, or maxParticles if that is lower.
void ParticleSystem::ReserveForPeak() {
    // How many can be alive at once: the steady stream over one lifetime, and every burst of
    // the cycles a particle can outlive. Room for that once, so no frame of play grows the list.
    const float life = std::max(startLifetime.min, startLifetime.max);
    double peak = std::ceil(double(std::max(rateOverTime, 0.f)) * double(std::max(life, 0.f))) + 1.0;
    double burst = 0.0;
    for (const ParticleBurst& b : bursts) burst += double(std::max(b.count, 0)) * double(std::max(b.cycles, 1));
    // The floor on duration keeps the division away from zero when code sets the field directly.
    if (looping) burst *= 1.0 + std::ceil(double(life) / double(std::max(duration, Limits::kMinDuration)));
    peak = std::min(peak + burst, double(std::max(maxParticles, 0)));
    particles_.reserve(std::size_t(peak));
}

// Live particles are kept unless the behavior asks for clearing; Simulate goes on ageing them with
// playing_ false. Dropping paused_ matters here, because a paused system returns early from
// Simulate and the leftovers would hang frozen.
void ParticleSystem::Stop(bool withChildren, ParticleStopBehavior behavior) {
    ForSelfAndChildren(withChildren, [behavior](ParticleSystem& ps) {
        ps.playing_ = false;
        ps.paused_ = false;
        ps.stoppedEmitting_ = true;
        if (behavior == ParticleStopBehavior::StopEmittingAndClear) ps.particles_.clear();
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleSystem& ps) { ps.particles_.clear(); });
}

// Acts only on a playing system, so particles left over after Stop cannot be frozen this way.
void ParticleSystem::Pause(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleSystem& ps) {
        if (ps.playing_) ps.paused_ = true;
    });
}

bool ParticleSystem::isEmitting() const { return playing_ && !paused_ && !stoppedEmitting_; }

void ParticleSystem::Emit(int count) {
    // If maxParticles was lowered below the live count, the difference is negative and the next
    // line returns.
    count = std::min(count, maxParticles - particleCount());  // the rest would be dropped one by one
    if (count <= 0) return;
    Random& random = gameObject().scene().world().random;
    const Mat4& toWorld = transform().localToWorldMatrix();
    Quat rot = transform().rotation();
    for (int i = 0; i < count; ++i) EmitOne(random, toWorld, rot);
}

namespace {
// Equal slices of height cover equal areas of a sphere, so a uniform height and a uniform angle
// give an even spread. The height goes into Y, the axis that hemispheres fold over.
Vec3 RandomUnit(Random& r) {
    // Uniform on the sphere: height and angle.
    float z = r.Range(-1.f, 1.f);
    float a = r.Range(0.f, 2.f * kPi);
    // Rounding could push 1 - z * z just below zero near the poles, and the square root would then
    // give NaN.
    float s = std::sqrt(std::max(0.f, 1.f - z * z));
    return Vec3(s * std::cos(a), z, s * std::sin(a));
}
}  // namespace

// Picks a start position and direction in the object's own space, then the start values, then
// converts to the simulation space. The random draws share the world's generator, so adding,
// removing or reordering one changes everything a seeded run produces afterwards.
void ParticleSystem::EmitOne(Random& r, const Mat4& toWorld, const Quat& worldRotation) {
    if (int(particles_.size()) >= maxParticles) return;
    Vec3 pos(0.f), dir(0.f, 1.f, 0.f);
    switch (shape) {
        case ParticleShape::Point: dir = RandomUnit(r); break;
        case ParticleShape::Sphere:
        case ParticleShape::Hemisphere: {
            dir = RandomUnit(r);
            // Folding the lower half upward keeps the spread even, with no need to draw again.
            if (shape == ParticleShape::Hemisphere) dir.y = std::abs(dir.y);
            // Volume grows with the cube of the radius, so the cube root fills the ball evenly: a
            // draw of 0.125 lands at half the radius, which encloses an eighth of the volume.
            float k = emitFromShell ? 1.f : std::cbrt(r.Value());
            pos = dir * radius * k;
            break;
        }
        case ParticleShape::Cone: {
            float phi = r.Range(0.f, 2.f * kPi);
            // On a disc, area grows with the square of the radius, hence the square root. With an
            // angle of 25, a draw of 0.25 gives k = 0.5: half way to the rim, tilted 12.5 degrees.
            float k = std::sqrt(r.Value());
            float theta;
            if (radius > 1e-5f) {
                // Particles from the rim leave at the full angle, those from the centre straight up.
                pos = Vec3(std::cos(phi), 0.f, std::sin(phi)) * radius * k;
                theta = angle * kDeg2Rad * k;
            } else {
                // With no base disc to tie the tilt to, a separate draw spreads it between
                // straight up and the full angle.
                theta = angle * kDeg2Rad * r.Value();
            }
            // Uses the same phi as the position, so each particle leans away from the cone's axis.
            dir = Vec3(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
            break;
        }
        case ParticleShape::Box:
            // boxSize is the full edge length, so a size of 2 reaches from -1 to 1 around the
            // origin.
            pos = Vec3(r.Range(-0.5f, 0.5f), r.Range(-0.5f, 0.5f), r.Range(-0.5f, 0.5f)) * boxSize;
            dir = Vec3(0.f, 1.f, 0.f);
            break;
        case ParticleShape::Circle: {
            float phi = r.Range(0.f, 2.f * kPi);
            Vec3 out(std::cos(phi), 0.f, std::sin(phi));
            pos = out * radius * (emitFromShell ? 1.f : std::sqrt(r.Value()));
            dir = out;
            break;
        }
    }
    Particle p;
    // The floor keeps age / lifetime in ColorOf and SizeOf from dividing by zero.
    p.lifetime = std::max(startLifetime.Pick(r), 1e-3f);
    float speed = startSpeed.Pick(r);
    p.size = startSize.Pick(r);
    p.rotation = startRotation.Pick(r);
    p.rotationSpeed = rotationSpeed.Pick(r);
    p.color = randomBetweenColors ? glm::mix(startColor, startColor2, r.Value()) : startColor;
    // World particles are fixed in the world at birth and stay behind when the object moves; local
    // ones follow it, because WorldPosition applies the current transform. The velocity gets only
    // the rotation, so the object's scale does not change the launch speed.
    if (simulationSpace == SimulationSpace::World) {
        p.position = Vec3(toWorld * Vec4(pos, 1.f));
        p.velocity = worldRotation * (dir * speed);
    } else {
        p.position = pos;
        p.velocity = dir * speed;
    }
    particles_.push_back(p);
}

// Ageing runs before emission, so particles born in this call keep age 0 and their start position
// until the next one.
void ParticleSystem::Simulate(float dt) {
    if (paused_ || dt <= 0.f) return;

    // Age and move what is alive.
    Vec3 gravity(0.f, -9.81f * gravityModifier, 0.f);
    // Local velocities turn with the object, so world-down has to be rotated into its frame for
    // particles to fall downward when the object is tilted.
    if (simulationSpace == SimulationSpace::Local) gravity = glm::inverse(transform().rotation()) * gravity;
    // Clamped at zero so that a strong drag or a long step stops a particle instead of reversing
    // it. A drag of 0.5 over 0.1 s keeps 0.95 of the speed.
    float keep = std::max(0.f, 1.f - drag * dt);
    // Survivors are packed toward the front in place: w is the next free slot and never passes i.
    // Their order is kept and nothing is allocated.
    std::size_t w = 0;
    for (std::size_t i = 0; i < particles_.size(); ++i) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        p.velocity = (p.velocity + gravity * dt) * keep;
        p.position += p.velocity * dt;
        p.rotation += p.rotationSpeed * dt;
        if (w != i) particles_[w] = p;
        ++w;
    }
    particles_.resize(w);

    // Emit for the elapsed part of the cycle.
    if (playing_ && !stoppedEmitting_) {
        Random& random = gameObject().scene().world().random;
        const Mat4& toWorld = transform().localToWorldMatrix();
        Quat rot = transform().rotation();
        float remaining = dt;
        // Time left after the delay still emits: a delay of 0.05 in a step of 0.08 leaves 0.03 for
        // the cycle.
        if (delayLeft_ > 0.f) {
            float used = std::min(delayLeft_, remaining);
            delayLeft_ -= used;
            remaining -= used;
        }
        // The counters are indexed in step with bursts, so a list resized during play needs a
        // matching array before the loop below reads it.
        if (burstsDone_.size() != bursts.size()) burstsDone_.assign(bursts.size(), 0);
        const float cycleLength = std::max(duration, 1e-3f);
        // Splits the step at cycle ends. With a duration of 1, time_ at 0.9 and 1.3 s to spend,
        // the pieces are 0.1, 1.0 and 0.2, and each cycle fires its own bursts.
        while (remaining > 0.f && !stoppedEmitting_) {
            float step = std::min(remaining, cycleLength - time_);
            float t1 = time_ + step;
            // The small tolerance closes a cycle that float rounding left a hair short.
            bool cycleEnds = t1 >= cycleLength - 1e-6f;
            for (std::size_t b = 0; b < bursts.size(); ++b) {
                const ParticleBurst& burst = bursts[b];
                while (burstsDone_[b] < std::max(burst.cycles, 1)) {
                    float at = burst.time + float(burstsDone_[b]) * burst.interval;
                    // A repeat due exactly at t1 waits for the next piece, except at the cycle's
                    // end, where no later piece would fire it. With a duration of 1, time 0.5 and
                    // interval 0.25, repeats fall at 0.5, 0.75 and 1.0; a fourth at 1.25 does not
                    // fire.
                    if (!(at < t1 || (cycleEnds && at <= cycleLength))) break;
                    // Counted before emitting, so a repeat that finds the system full is used up
                    // rather than delayed.
                    ++burstsDone_[b];
                    const int n = std::min(burst.count, maxParticles - particleCount());
                    for (int k = 0; k < n; ++k) EmitOne(random, toWorld, rot);
                }
            }
            // Carrying the fraction keeps the rate independent of the step length. At 10 per
            // second and steps of 0.016 s each adds 0.16; the seventh reaches 1.12, emits one and
            // carries 0.12.
            emitCarry_ += rateOverTime * step;
            // Never more than there is room for (and never a float too big for an int).
            emitCarry_ = std::min(emitCarry_, float(std::max(0, maxParticles - particleCount())) + 1.f);
            int n = emitCarry_ > 0.f ? int(emitCarry_) : 0;
            emitCarry_ -= float(n);
            for (int k = 0; k < n; ++k) EmitOne(random, toWorld, rot);
            time_ = t1;
            remaining -= step;
            if (cycleEnds) {
                if (looping) {
                    time_ = 0.f;
                    ++cycle_;
                    std::fill(burstsDone_.begin(), burstsDone_.end(), 0);
                } else {
                    time_ = cycleLength;
                    stoppedEmitting_ = true;
                }
            }
        }
    }
    // A finished one-shot stops playing once its last particle is gone.
    if (playing_ && stoppedEmitting_ && particles_.empty()) playing_ = false;
}

// Blends between the nearest keys on either side of the particle's age, and multiplies the result
// with its start colour. Keys may be in any order, since the whole list is scanned. Between keys
// at 0.2 and 0.6, an age of 0.3 takes a quarter of the later colour.
Color ParticleSystem::ColorOf(const Particle& p) const {
    if (colorOverLifetime.empty()) return p.color;
    float t = std::clamp(p.age / p.lifetime, 0.f, 1.f);
    const ColorKey* lo = nullptr;
    const ColorKey* hi = nullptr;
    for (const ColorKey& k : colorOverLifetime) {
        if (k.time <= t && (!lo || k.time >= lo->time)) lo = &k;
        if (k.time >= t && (!hi || k.time <= hi->time)) hi = &k;
    }
    Color g;
    // Ages before the first key or after the last hold that key's colour. The list is not empty
    // here, so one side is found; when both sides share a time, the lower key is used to avoid
    // dividing by zero.
    if (!lo) g = hi->color;
    else if (!hi) g = lo->color;
    else if (hi->time - lo->time < 1e-6f) g = lo->color;
    else g = glm::mix(lo->color, hi->color, (t - lo->time) / (hi->time - lo->time));
    return p.color * g;
}

// A start size of 2 with multipliers 1 and 0 is drawn at 1.5 after a quarter of the life.
float ParticleSystem::SizeOf(const Particle& p) const {
    float t = std::clamp(p.age / p.lifetime, 0.f, 1.f);
    return p.size * glm::mix(sizeOverLifetime.x, sizeOverLifetime.y, t);
}

Vec3 ParticleSystem::WorldPosition(const Particle& p) const {
    if (simulationSpace == SimulationSpace::World) return p.position;
    return Vec3(transform().localToWorldMatrix() * Vec4(p.position, 1.f));
}

void ParticleSystem::OnEnable() {
    Renderer::OnEnable();
    // Children are left out because each system's own OnEnable decides by its own playOnAwake.
    if (playOnAwake) Play(false);
}

void ParticleSystem::OnDisable() {
    Stop(false, ParticleStopBehavior::StopEmittingAndClear);
    Renderer::OnDisable();
}

namespace {

// Six significant digits hide float widening, so a limit of 0.01f reads as 0.01 in messages.
std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", v);
    return text;
}

// Checks for loaded values: "" when within [lo, hi], else what is wrong and the limit.
auto Within(double lo, double hi) {
    return [lo, hi](auto v) -> std::string {
        // Both limits are inclusive, and NaN fails the comparisons, so it is reported too.
        if (double(v) >= lo && double(v) <= hi) return {};
        return Number(double(v)) + " is past the limit (" + Number(lo) + " to " + Number(hi) + ")";
    };
}

auto RangeWithin(double lo, double hi) {
    return [lo, hi](const ParticleRange& r) -> std::string {
        // Checking one end against each limit is enough because the codec's Load has already put
        // min and max in order.
        if (double(r.min) >= lo && double(r.max) <= hi) return {};
        return "[" + Number(r.min) + ", " + Number(r.max) + "] is past the limit (" + Number(lo) + " to " +
               Number(hi) + ")";
    };
}

// Reports the first problem found, with the element's index, or an empty string when every burst
// passes.
std::string BurstsWithin(const std::vector<ParticleBurst>& bursts) {
    using L = ParticleSystem::Limits;
    if (bursts.size() > std::size_t(L::kMaxBursts))
        return std::to_string(bursts.size()) + " bursts is past the limit (" + std::to_string(L::kMaxBursts) + ")";
    for (std::size_t i = 0; i < bursts.size(); ++i) {
        const ParticleBurst& b = bursts[i];
        const std::string at = "element " + std::to_string(i) + ": burst ";
        if (b.count < 0 || b.count > L::kMaxBurstCount)
            return at + "\"count\": " + std::to_string(b.count) + " is past the limit (0 to " +
                   std::to_string(L::kMaxBurstCount) + ")";
        if (b.cycles < 1 || b.cycles > L::kMaxBurstCycles)
            return at + "\"cycles\": " + std::to_string(b.cycles) + " is past the limit (1 to " +
                   std::to_string(L::kMaxBurstCycles) + ")";
        if (b.time < 0.f || b.time > L::kMaxSeconds)
            return at + "\"time\": " + Number(b.time) + " is past the limit (0 to " + Number(L::kMaxSeconds) + ")";
        // The interval has no effect on a burst that fires once, so it is checked only for
        // repeated ones.
        if (b.cycles > 1 && (b.interval < L::kMinBurstInterval || b.interval > L::kMaxSeconds))
            return at + "\"interval\": " + Number(b.interval) + " is past the limit (" + Number(L::kMinBurstInterval) +
                   " to " + Number(L::kMaxSeconds) + ")";
    }
    return {};
}

}  // namespace

// The quoted names are the keys of the saved data, so renaming one breaks existing scenes. The
// checks apply to loaded values; code that assigns the public fields bypasses them, so
// ReserveForPeak and Simulate need their own clamps.
void ParticleSystem::Reflect(TypeBuilder<ParticleSystem>& t) {
    t.Base<Renderer>()
        .Field("duration", &ParticleSystem::duration, Within(Limits::kMinDuration, Limits::kMaxSeconds))
        .Field("looping", &ParticleSystem::looping)
        .Field("startDelay", &ParticleSystem::startDelay, Within(0, Limits::kMaxSeconds))
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("startLifetime", &ParticleSystem::startLifetime, RangeWithin(0, Limits::kMaxSeconds))
        .Field("startSpeed", &ParticleSystem::startSpeed, RangeWithin(-Limits::kMaxSpeed, Limits::kMaxSpeed))
        .Field("startSize", &ParticleSystem::startSize, RangeWithin(0, Limits::kMaxSize))
        .Field("startRotation", &ParticleSystem::startRotation)
        .Field("rotationSpeed", &ParticleSystem::rotationSpeed)
        .Field("startColor", &ParticleSystem::startColor)
        .Field("startColor2", &ParticleSystem::startColor2)
        .Field("randomBetweenColors", &ParticleSystem::randomBetweenColors)
        .Field("gravityModifier", &ParticleSystem::gravityModifier)
        .Field("drag", &ParticleSystem::drag)
        .Field("simulationSpace", &ParticleSystem::simulationSpace)
        .Field("useUnscaledTime", &ParticleSystem::useUnscaledTime)
        .Field("maxParticles", &ParticleSystem::maxParticles, Within(0, Limits::kMaxParticles))
        .Field("rateOverTime", &ParticleSystem::rateOverTime, Within(0, Limits::kMaxRate))
        .Field("bursts", &ParticleSystem::bursts, BurstsWithin)
        .Field("shape", &ParticleSystem::shape)
        .Field("radius", &ParticleSystem::radius, Within(0, Limits::kMaxSize))
        .Field("angle", &ParticleSystem::angle, Within(0, 90))
        .Field("boxSize", &ParticleSystem::boxSize)
        .Field("emitFromShell", &ParticleSystem::emitFromShell)
        .Field("colorOverLifetime", &ParticleSystem::colorOverLifetime)
        .Field("sizeOverLifetime", &ParticleSystem::sizeOverLifetime);
}

// ---- codecs ------------------------------------------------------------------------------

Json FieldCodec<ParticleRange>::Save(const ParticleRange& r) {
    // A constant range is written as a plain number, which Load accepts alongside the pair form.
    if (r.min == r.max) return r.min;
    return Json::array({r.min, r.max});
}

void FieldCodec<ParticleRange>::Load(const Json& j, ParticleRange& r, LoadContext&) {
    if (j.is_number()) {
        r = ParticleRange(LoadFloat(j));
        return;
    }
    if (j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number()) {
        r = ParticleRange(LoadFloat(j[0]), LoadFloat(j[1]));
        // A reversed pair such as [5, 2] is accepted as 2 to 5; RangeWithin relies on this order.
        if (r.min > r.max) std::swap(r.min, r.max);
        return;
    }
    throw LoadError("expected a number or [min, max]");
}

Json FieldCodec<ParticleBurst>::Save(const ParticleBurst& b) {
    return Json{{"time", b.time}, {"count", b.count}, {"cycles", b.cycles}, {"interval", b.interval}};
}

void FieldCodec<ParticleBurst>::Load(const Json& j, ParticleBurst& b, LoadContext&) {
    if (!j.is_object()) throw LoadError("expected {\"time\": seconds, \"count\": n}");
    // Starting from defaults means missing keys do not keep old values: {"time": 1} gives count
    // 10, cycles 1 and interval 0.05.
    b = ParticleBurst();
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        const Json& v = it.value();
        bool isInt = k == "count" || k == "cycles";
        // Rejecting unknown keys makes a misspelt one a load error instead of a silently used
        // default.
        if (k != "time" && k != "interval" && !isInt) throw LoadError("unknown burst key \"" + k + "\"");
        // Count and cycles must be written as integers; 10.0 is a floating-point value in JSON and
        // is refused.
        if (isInt ? !v.is_number_integer() : !v.is_number())
            throw LoadError("burst \"" + k + "\": expected " + (isInt ? "a whole number" : "a number"));
        try {
            if (k == "time") b.time = LoadFloat(v);
            else if (k == "interval") b.interval = LoadFloat(v);
            else if (k == "count") b.count = LoadWhole<int>(v);
            else b.cycles = LoadWhole<int>(v);
        } catch (const LoadError& e) {
            // Rethrown with the key in front, so the message tells which part of the burst was
            // wrong.
            throw LoadError("burst \"" + k + "\": " + e.what());
        }
    }
}

Json FieldCodec<ColorKey>::Save(const ColorKey& k) {
    return Json{{"time", k.time}, {"color", Json::array({k.color.r, k.color.g, k.color.b, k.color.a})}};
}

void FieldCodec<ColorKey>::Load(const Json& j, ColorKey& k, LoadContext&) {
    if (!j.is_object() || !j.contains("time") || !j.contains("color") || !j["time"].is_number())
        throw LoadError("expected {\"time\": 0..1, \"color\": [r, g, b, a] or \"#RRGGBBAA\"}");
    k.time = LoadFloat(j["time"]);
    // Fills the colour's four components through a pointer to the first, relying on their being
    // stored side by side.
    LoadFloats(j["color"], &k.color[0], 4, "[r, g, b, a] or \"#RRGGBBAA\"");
}

}  // namespace engine
