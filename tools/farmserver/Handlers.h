#pragma once
// Every handler set of the local farm server, installed in one place.

#include <QString>

class FarmCluster;

// Installs all handler sets into a started farm (the program and full-farm tests call it).
// fileFolder: where the file servers keep uploaded and offered files.
void installAllHandlers(FarmCluster &farm, const QString &fileFolder);
