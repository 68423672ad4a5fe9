#pragma once

#include <string>

namespace vistrel {

// The main window's side of opening, refreshing and removing playlists.
class IPlaylistView {
public:
    virtual ~IPlaylistView() = default;

    // The status bar's progress bar with its Cancel button; percent is -1 while the size is not
    // known.
    virtual void ShowProgress(const std::string& caption, int percent) = 0;
    virtual void HideProgress() = 0;
    // A message box; returns when the user has closed it.
    virtual void ShowPlaylistError(const std::string& text) = 0;
    // A short note in the status bar, which needs no answer.
    virtual void ShowPlaylistNote(const std::string& text) = 0;
    // Asks whether the playlist shall be removed; true when the user agrees.
    virtual bool ConfirmRemovePlaylist(const std::string& name) = 0;
};

} // namespace vistrel
