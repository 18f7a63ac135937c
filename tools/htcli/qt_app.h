// The Qt application of the htcli process, for commands that draw with the Qt
// canvas.
#pragma once

namespace htcli {

// Creates the application once (off screen unless QT_QPA_PLATFORM names a
// platform) and installs the Qt canvas as the default canvas class.
void EnsureQtApp();

}  // namespace htcli
