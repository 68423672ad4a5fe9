#pragma once

#include "platform/SystemQueries.h"

#include <string>
#include <string_view>
#include <vector>

namespace vistrel {

// The well-known folders and the placeholders that stand for them in the display form of a path,
// in the order in which they are searched.
class TFolderTable {
public:
    struct TRow {
        std::string Placeholder;
        std::string Folder; // empty when the system cannot name the folder; such a row is skipped
    };

    TFolderTable();

    // Asks the system for every row's folder.
    void Fill(const platform::ISystemQueries& system);
    // Forgets the folders; the placeholders stay.
    void Clear();

    const std::vector<TRow>& Rows() const { return rows_; }

    // The path with its leading folder replaced by the placeholder of the first row whose folder
    // starts it, letter case ignored; unchanged when no row matches.
    std::string Collapse(std::string_view path) const;

private:
    std::vector<TRow> rows_;
};

// The process-wide folder table.
TFolderTable& GetFolderTable();

// Fills the process-wide folder table from this machine's system; called once at start-up,
// before any window exists.
void InitializeFolderTable();
// Empties it again at shutdown.
void FinalizeFolderTable();

// Collapse of the process-wide table.
std::string CollapseFolders(std::string_view path);

} // namespace vistrel
