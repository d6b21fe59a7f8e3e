#pragma once
// The library's string table. A missing id gives "Load <id> Failed!".

#include <QString>

// found (when given) tells whether the id is in the table.
QString LoadResString(int id, bool *found = nullptr);

namespace BvlStringId {
constexpr int DefaultProfileName = 1079; // display name of the first default profile; empty: keep the file's
constexpr int ContentVideo = 22091;
constexpr int ContentAudio = 22092;
} // namespace BvlStringId
