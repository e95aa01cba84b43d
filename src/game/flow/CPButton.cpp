/*
 * Enabling the button or bringing the application back into focus starts a shuffle, which draws
 * random list entries until one has a link for the current platform, then restarts the player on
 * its clip. _mediaIndex carries that choice to linkToStore, so a tap opens the page of the entry
 * drawn last. Awake has to come first, since it fills in the list, player, pictures and platform
 * flag that a shuffle relies on.
 */
#include "flow/CPButton.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/platform/UrlOpener.h"
#include "engine/ui/Button.h"
#include "engine/ui/RawImage.h"
#include "engine/video/VideoPlayer.h"
#include "flow/CPVideoList.h"

namespace Orvane {

void CPButton::Reflect(engine::TypeBuilder<CPButton>& t) {
    t.Field("_vp", &CPButton::_vp)
        .Field("_videoList", &CPButton::_videoList)
        .Field("_mediaIndex", &CPButton::_mediaIndex)
        .Field("_isAndroid", &CPButton::_isAndroid)
        .Method("shuffleVideo", &CPButton::shuffleVideo)
        .Method("linkToStore", &CPButton::linkToStore);
}

void CPButton::Awake() {
    // A list already set by the scene is kept; the resource only fills the gap. A failed load
    // leaves it null, which the shuffle treats like an empty list.
    if (!_videoList) {
        std::string error;
        _videoList = CPVideoList::LoadResource(kListResource, error);
        if (!_videoList) engine::log::Warning("cross-promotion button \"" + name() + "\": " + error);
    }
    if (!_vp) _vp = GetComponent<engine::VideoPlayer>();
    if (auto* button = gameObject().GetComponentInChildren<engine::Button>(true))
        button->onClick.AddListener([this] { linkToStore(); });
    _rawImages.clear();
    gameObject().GetComponentsInChildren<engine::RawImage>(_rawImages, true);
#if defined(__ANDROID__)
    _isAndroid = true;
#else
    _isAndroid = false;
#endif
}

void CPButton::OnEnable() { shuffleVideo(); }

void CPButton::OnApplicationFocus(bool a_focused) {
    if (a_focused) shuffleVideo();
}

void CPButton::shuffleVideo() {
    // An earlier shuffle may have hidden the pictures, so they are shown again before the new
    // draw.
    for (engine::RawImage* img : _rawImages)
        if (img) img->SetEnabled(true);
    m_hidden = false;
    const int count = _videoList ? int(_videoList->list.size()) : 0;
    if (count == 0) {
        // Nothing to promote: show nothing rather than draw from an empty list.
        for (engine::RawImage* img : _rawImages)
            if (img) img->SetEnabled(false);
        m_hidden = true;
        return;
    }
    engine::Random& random = gameObject().scene().world().random;
    // Draws 1 to 9 are tested for a link. Draw 10 hides the pictures whatever it hit, which ends
    // the loop when no entry has a link for this platform.
    for (int draw = 1;; ++draw) {
        _mediaIndex = random.Range(0, count);
        if (draw == kMaxDraws) {
            for (engine::RawImage* img : _rawImages)
                if (img) img->SetEnabled(false);
            m_hidden = true;
            return;
        }
        if (!isEmptyUrl()) break;
    }
    if (_vp) {
        _vp->SetClip(_videoList->list[std::size_t(_mediaIndex)].videoClip);
        _vp->Stop();
        _vp->Play();
    }
}

// An index outside the list also yields an empty link, so a draw that passes this test can be used
// as a subscript.
bool CPButton::isEmptyUrl() const { return !_videoList || _videoList->getUrl(_mediaIndex, _isAndroid).empty(); }

void CPButton::linkToStore() {
    const std::string url = _videoList ? _videoList->getUrl(_mediaIndex, _isAndroid) : std::string();
    std::string error;
    if (!engine::platform::UrlOpener::Open(url, error))
        engine::log::Warning("cross-promotion button: store link not opened: " + error);
}

}  // namespace Orvane
