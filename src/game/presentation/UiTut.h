#pragma once
// The first stage's trigger zone and hint animator.
// Minimal for now: the flag and the call the player's rewind end uses; the zone and its
// acknowledgement routine are filled in with the tutorials.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

class UiTut : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<UiTut>& t) {
        t.Field("m_isTimebackTutOn", &UiTut::m_isTimebackTutOn)
            .Method("ClearTimebackTut", &UiTut::ClearTimebackTut);
    }

    // The first stage's tutorial is at its rewind step.
    bool m_isTimebackTutOn = false;
    // Completed rewinds seen while at the rewind step (the acknowledgement routine comes later).
    int m_timebackClearCount = 0;

    void ClearTimebackTut() { ++m_timebackClearCount; }
};
