#pragma once
// Development aid: the S key saves the whole screen as a 24-bit PNG in the data folder's
// "ScreenShots" (folderName), named MyScreenShot_MMdd_HHmmss.png after the local time of the
// capture. Two captures in one second share a name; the later replaces the earlier. A failed
// save is logged as two warnings and changes nothing else. S typed into a focused text field
// is text, not a capture.
#include <ctime>
#include <string>

#include "engine/core/component.h"

namespace pk::game {

class ScreenShot : public Component {
  public:
    std::string folderName = "ScreenShots";
    std::string fileName = "MyScreenShot";
    std::string extName = "png";
    std::string lastSavedPath;

    std::string RootPath() const;
    std::string FolderPath() const;
    std::string TotalPath() const;
    // TotalPath for a given moment.
    std::string PathAt(std::time_t moment) const;

    // Captures at the end of this frame, as the S key does.
    void Capture();

  protected:
    void Update() override;
};

}  // namespace pk::game
