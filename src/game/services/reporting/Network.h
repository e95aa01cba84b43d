#pragma once
// Ad networks an install can be referred by.
namespace Orvane {

enum class Network : int {
    Facebook = 1,
    UnityAds = 2,
    YouAppi = 3,
    AppLovin = 4,
    Mintegral = 5,
    Vungle = 6,
    Admob = 7,
    IronSource = 8,
    AdColony = 9,
    Chartboost = 10,
    Fyber = 11,
    InMobi = 12,
    Tapjoy = 13,
};

}  // namespace Orvane
