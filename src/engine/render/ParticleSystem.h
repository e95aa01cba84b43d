#pragma once
// Camera-facing particles for pop-ins, sparkles, smoke and dust. The simulation runs after
// LateUpdate in every world, windowed or headless; only drawing needs GL. Every random draw
// comes from world.random, so a seeded run repeats exactly.
//
// Play/Stop/Clear act on child particle systems too unless withChildren is false.
// A system plays when it is enabled if playOnAwake is set; disabling it stops and clears it.
// Shapes emit around the object's origin; cones, hemispheres and boxes point along its +Y, the
// circle lies on its XZ plane and emits outward.
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Renderer.h"

namespace engine {

class Random;

// A value picked uniformly from [min, max] per particle. Scene files write a number or [min, max].
struct ParticleRange {
    float min = 0.f, max = 0.f;
    constexpr ParticleRange() = default;
    constexpr ParticleRange(float v) : min(v), max(v) {}  // NOLINT: a plain number is a range
    constexpr ParticleRange(float lo, float hi) : min(lo), max(hi) {}
    float Pick(Random& r) const;
};

// `count` particles at `time` seconds into each cycle, repeated `cycles` times `interval` apart.
struct ParticleBurst {
    float time = 0.f;
    int count = 10;
    int cycles = 1;
    float interval = 0.05f;
};

struct ColorKey {
    float time = 0.f;  // 0..1 of the particle's life
    Color color{1.f};
};

enum class ParticleShape { Point, Sphere, Hemisphere, Cone, Box, Circle };
enum class SimulationSpace { Local, World };
enum class ParticleStopBehavior { StopEmitting, StopEmittingAndClear };

class ParticleSystem : public Renderer {
public:
    struct Particle {
        Vec3 position{0.f};  // in the simulation space
        Vec3 velocity{0.f};
        float age = 0.f;
        float lifetime = 1.f;
        float size = 1.f;  // start size; the drawn size follows sizeOverLifetime
        float rotation = 0.f;       // degrees, around the view axis
        float rotationSpeed = 0.f;  // degrees per second
        Color color{1.f};           // start colour; the drawn colour follows colorOverLifetime
    };

    ParticleSystem() : Renderer(Kind::Particles) {}

    // What a scene file may ask of one system; a value past a limit is a load error naming
    // the file, the object, the field and the limit. Counts stay small enough that a frame
    // never stalls on them, sizes and times within what a stage can show.
    struct Limits {
        static constexpr int kMaxParticles = 100000;    // maxParticles: 0 to this
        static constexpr float kMaxRate = 10000.f;      // rateOverTime, particles per second: 0 to this
        static constexpr int kMaxBursts = 64;           // entries of bursts
        static constexpr int kMaxBurstCount = 10000;    // a burst's count: 0 to this
        static constexpr int kMaxBurstCycles = 1000;    // a burst's cycles: 1 to this
        static constexpr float kMinBurstInterval = 0.01f;  // seconds between repeated bursts
        static constexpr float kMaxSeconds = 3600.f;    // duration, startDelay, startLifetime, burst times
        static constexpr float kMinDuration = 0.01f;    // duration: this to kMaxSeconds
        static constexpr float kMaxSize = 10000.f;      // startSize and radius: 0 to this (metres)
        static constexpr float kMaxSpeed = 10000.f;     // startSpeed: -this to this (metres per second)
    };

    // Main.
    float duration = 5.f;  // seconds of one emission cycle
    bool looping = true;
    float startDelay = 0.f;
    bool playOnAwake = true;
    ParticleRange startLifetime{5.f};
    ParticleRange startSpeed{5.f};
    ParticleRange startSize{1.f};
    ParticleRange startRotation{0.f};
    ParticleRange rotationSpeed{0.f};
    Color startColor{1.f};
    Color startColor2{1.f};
    bool randomBetweenColors = false;  // start colour picked between startColor and startColor2
    float gravityModifier = 0.f;       // multiples of 9.81 m/s^2 downward
    float drag = 0.f;                  // fraction of speed lost per second
    SimulationSpace simulationSpace = SimulationSpace::Local;
    bool useUnscaledTime = false;
    int maxParticles = 1000;

    // Emission.
    float rateOverTime = 10.f;  // particles per second while emitting
    std::vector<ParticleBurst> bursts;

    // Shape.
    ParticleShape shape = ParticleShape::Cone;
    float radius = 1.f;
    float angle = 25.f;  // cone half-angle, degrees
    Vec3 boxSize{1.f};
    bool emitFromShell = false;  // sphere, hemisphere, circle: on the surface only

    // Over lifetime.
    std::vector<ColorKey> colorOverLifetime;  // empty: the start colour throughout
    Vec2 sizeOverLifetime{1.f, 1.f};          // size multiplier at birth and at death

    void Play(bool withChildren = true);
    void Stop(bool withChildren = true,
              ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
    void Clear(bool withChildren = true);
    void Pause(bool withChildren = true);
    // Emits `count` particles now, playing or not.
    void Emit(int count);
    // Advances this system by `dt` seconds (the render system calls it every frame).
    void Simulate(float dt);

    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return paused_; }
    bool isEmitting() const;
    bool IsAlive() const { return isEmitting() || !particles_.empty(); }
    int particleCount() const { return int(particles_.size()); }
    float time() const { return time_; }  // seconds into the current cycle
    const std::vector<Particle>& particles() const { return particles_; }

    // Colour and size of a particle at its age (what is drawn).
    Color ColorOf(const Particle& p) const;
    float SizeOf(const Particle& p) const;
    // World position of a particle.
    Vec3 WorldPosition(const Particle& p) const;

    // Set by the interface's particle graphic: the 3D pass then leaves this system alone.
    void SetDrawnByInterface(bool on) { drawnByInterface_ = on; }
    bool drawnByInterface() const { return drawnByInterface_; }

    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(TypeBuilder<ParticleSystem>& t);

private:
    bool drawnByInterface_ = false;
    template <class Fn> void ForSelfAndChildren(bool withChildren, Fn&& fn);
    void EmitOne(Random& random, const Mat4& toWorld, const Quat& worldRotation);
    void ReserveForPeak();

    std::vector<Particle> particles_;
    bool playing_ = false;
    bool paused_ = false;
    bool stoppedEmitting_ = false;
    float time_ = 0.f;           // within the cycle, delay excluded
    float delayLeft_ = 0.f;
    float emitCarry_ = 0.f;      // fraction of a particle owed by rateOverTime
    int cycle_ = 0;
    std::vector<int> burstsDone_;  // bursts fired (repeats counted) in this cycle
};

template <> struct FieldCodec<ParticleRange> {
    static Json Save(const ParticleRange& r);
    static void Load(const Json& j, ParticleRange& r, LoadContext& ctx);
};
template <> struct FieldCodec<ParticleBurst> {
    static Json Save(const ParticleBurst& b);
    static void Load(const Json& j, ParticleBurst& b, LoadContext& ctx);
};
template <> struct FieldCodec<ColorKey> {
    static Json Save(const ColorKey& k);
    static void Load(const Json& j, ColorKey& k, LoadContext& ctx);
};

}  // namespace engine
