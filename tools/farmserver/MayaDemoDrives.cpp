// The running Maya demo project's cloud drives: D and E, each a folder of the project's disk,
// with scene folders of Maya scenes below them.
#include "WebDiskHandlers.h"

#include "FarmReply.h"
#include "FarmServer.h"

using farmreply::key;
using farmreply::world;

namespace farmwebdisk {

const char *const kDemoDriveProject = "XM20240228";

// Works once per project: it returns early when the project has drives already. Without a disk
// root nothing is stored, so a later call can still seed them.
void seedMayaDrives(FarmServer &server)
{
    const QString project = QString::fromUtf8(kDemoDriveProject);
    QVariantMap all = world(server).value(key("webdisk.drives")).toMap();
    if (all.contains(project))
        return;
    const qint64 root = projectDiskRoot(server, project, false);
    if (root < 0)
        return;
    struct Scene
    {
        const char *folder;
        const char *file;
        const char *suffix;
    };
    // Drive E mixes in a max and a jpg file, so its listing shows more than the two suffixes used
    // on D.
    const struct
    {
        const char *letter;
        Scene scenes[3];
    } seeds[] = {
        {"D", {{"scene_01", "shot_010", "mb"}, {"scene_01", "shot_020", "ma"}, {"scene_02", "shot_030", "mb"}}},
        {"E", {{"shots", "shot_040", "mb"}, {"shots", "old_take", "max"}, {"textures", "wood", "jpg"}}},
    };
    QVariantList drives;
    for (const auto &seed : seeds) {
        const qint64 drive = addProjectEntry(server, root, 1, key(seed.letter), QString(), 0);
        drives.append(QVariantMap{{key("id"), drive}, {key("name"), key(seed.letter)}});
        // Folder ids by name, started afresh for each drive. The two "scene_01" rows of D thus
        // share one folder: D ends up with two folders and three files.
        QHash<QString, qint64> folders;
        for (const Scene &scene : seed.scenes) {
            const QString folder = key(scene.folder);
            if (!folders.contains(folder))
                folders.insert(folder, addProjectEntry(server, drive, 1, folder, QString(), 0));
            addProjectEntry(server, folders.value(folder), 0, key(scene.file), key(scene.suffix), 4096);
        }
    }
    // Read again because entries were added to the world since the first read; storing the old
    // copy could drop a change made meanwhile.
    all = world(server).value(key("webdisk.drives")).toMap();
    all.insert(project, drives);
    world(server).insert(key("webdisk.drives"), all);
}

} // namespace farmwebdisk
