/*
 * Awake and Update both hand the window's size to ScaleFor, which notes it, so Update acts again
 * only after the size has changed.
 */
#include "flow/InGameScaler.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"

void InGameScaler::Reflect(engine::TypeBuilder<InGameScaler>& t) {
    t.Field("iPhoneXScale", &InGameScaler::iPhoneXScale);
}

void InGameScaler::Awake() {
    m_authoredScale = transform().localScale();
    const engine::Input& in = gameObject().scene().world().input;
    ScaleFor(in.screenWidth, in.screenHeight);
}

void InGameScaler::Update() {
    const engine::Input& in = gameObject().scene().world().input;
    if (in.screenWidth != m_seenWidth || in.screenHeight != m_seenHeight) ScaleFor(in.screenWidth, in.screenHeight);
}

void InGameScaler::ScaleFor(int a_width, int a_height) {
    m_seenWidth = a_width;
    m_seenHeight = a_height;
    if (a_height <= 0) return;
    // A screen of 1170 by 2532 gives about 0.46 and shrinks; 1080 by 2160 gives exactly 0.5 and
    // does not.
    if (float(a_width) / float(a_height) < 0.5f) {
        // Read only on the way in: a second tall size would otherwise record the shrunken scale as
        // the authored one.
        if (!m_scaled) m_authoredScale = transform().localScale();
        transform().SetLocalScale(engine::Vec3(iPhoneXScale, iPhoneXScale, 1.f));
        m_scaled = true;
    } else if (m_scaled) {
        transform().SetLocalScale(m_authoredScale);
        m_scaled = false;
    }
}
