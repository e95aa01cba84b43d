#pragma once
// The publisher's cross-promotion button: plays the clip of a randomly chosen title and opens
// that title's store page when tapped.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace engine {
class RawImage;
class VideoPlayer;
}  // namespace engine

namespace Orvane {

class CPVideoList;

class CPButton : public engine::Component {
public:
    static constexpr const char* kTypeName = "Orvane.CPButton";
    static constexpr const char* kListResource = "VideoList";
    // Draws of one shuffle; the last one hides the pictures instead of being tested.
    static constexpr int kMaxDraws = 10;

    static void Reflect(engine::TypeBuilder<CPButton>& t);

    engine::VideoPlayer* _vp = nullptr;
    CPVideoList* _videoList = nullptr;
    std::vector<engine::RawImage*> _rawImages;
    int _mediaIndex = 0;
    bool _isAndroid = false;

    void Awake() override;
    void OnEnable() override;
    void OnApplicationFocus(bool a_focused) override;

    void shuffleVideo();
    bool isEmptyUrl() const;
    void linkToStore();

    // True when the last shuffle found nothing to show.
    bool hidden() const { return m_hidden; }

private:
    bool m_hidden = false;
};

}  // namespace Orvane
