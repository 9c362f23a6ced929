#pragma once
// The waves as the player sees them: a line under the top of the screen counting down to the
// next wave, and a banner that shows for a moment when a wave arrives. Only reads the spawner.
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace pk {
class CanvasGroup;
class GameObject;
class Text;
}  // namespace pk

namespace pk::game {

class WaveIndicator : public Component {
  public:
    static constexpr bool kOnlyLooks = true;
    static constexpr float kBannerSeconds = 1.6f;

    Ref<Text> nextWaveText;       // scene-set: "다음 웨이브 5초"
    Ref<GameObject> banner;       // scene-set: shown when a wave arrives
    Ref<Text> bannerText;         // scene-set: "웨이브 3"
    Ref<CanvasGroup> bannerFade;  // scene-set: fades the banner out

    // The countdown line for this many seconds to the next wave (whole seconds, rounded up).
    static std::string NextWaveText(float seconds);
    static std::string BannerText(int wave);

  protected:
    void Start() override;
    void LateUpdate() override;

  private:
    int shownWaves_ = 0;
    float bannerLeft_ = 0;
};

}  // namespace pk::game
