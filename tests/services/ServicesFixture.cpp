/*
 * Builds a quiet test world and moves it on in fixed 1/60 s steps. TickUntil runs on top of Tick
 * and sleeps 2 ms a frame, which gives sockets real time to answer while game time stays regular.
 * The other helpers count captured log lines and pin the time zone for local dates.
 */
#include "ServicesFixture.h"

#include <cstdlib>
#include <ctime>
#include <thread>

ServicesWorld::ServicesWorld() {
    engine::log::SetStderr(false);
    prefs.Open(":memory:");
    world.prefs = &prefs;
    world.MakeCurrent();
    net();
}

void ServicesWorld::Tick(int frames, int realMs) {
    for (int i = 0; i < frames; ++i) {
        if (realMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(realMs));
        world.Tick(kFrame);
    }
}

bool ServicesWorld::TickUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        Tick(1, 2);
    }
    // One last check, since the final frame may have met the condition.
    return done();
}

int ServicesWorld::CountLines(const std::string& fragment) const {
    int n = 0;
    for (const auto& line : log.Lines())
        if (line.text.find(fragment) != std::string::npos) ++n;
    return n;
}

TimeZone::TimeZone(const char* tz) {
    // Copied at once, because setenv may invalidate the pointer from getenv. Left empty when TZ
    // was not set, so the destructor unsets it again.
    if (const char* old = std::getenv("TZ")) previous_ = old;
    setenv("TZ", tz, 1);
    tzset();
}

TimeZone::~TimeZone() {
    if (previous_) setenv("TZ", previous_->c_str(), 1);
    else unsetenv("TZ");
    tzset();
}

std::chrono::system_clock::time_point LocalTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // Lets mktime work out from the date whether daylight saving applies.
    tm.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}
